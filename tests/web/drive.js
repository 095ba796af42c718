// Drives the page in headless Chromium over the DevTools protocol (on a pipe, no library) and
// checks it against `qzl render`: the canvas of frames 1, 2 and 51 of every sample at three
// sizes byte for byte, labels with a settings file (also labels of many glyphs at small and
// large sizes), the files a user may drop (bad, empty, 14 MB: message, built-in object or
// scene, the page never stalls), a resize, and the frame rates.
// Usage: node drive.js URL QZL SAMPLES DATA SCENES [--screenshot FILE]
'use strict';
const {spawn, spawnSync} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {readPng} = require('./png.js');

const [url, qzl, samplesDir, dataDir, scenesDir] =
    process.argv.slice(2, 7).map((a, i) => (i ? path.resolve(a) : a));
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qzweb-'));

// ---- the browser and the protocol
function launch() {
    const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--remote-debugging-pipe',
        `--user-data-dir=${path.join(work, 'profile')}`, '--window-size=1280,800',
        '--hide-scrollbars', '--mute-audio', '--disable-dev-shm-usage'];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    const browser = spawn(process.env.CHROMIUM || 'chromium', [...flags, 'about:blank'],
        {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    browser.stderr.on('data', () => {});
    return browser;
}

function protocol(browser) {
    const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
    let nextId = 1, buffered = '';
    const waiting = new Map(), listeners = [];
    fromBrowser.on('data', (chunk) => {
        buffered += chunk.toString('utf8');
        let end;
        while ((end = buffered.indexOf('\0')) >= 0) {
            const message = JSON.parse(buffered.slice(0, end));
            buffered = buffered.slice(end + 1);
            if (message.id && waiting.has(message.id)) {
                const {resolve, reject} = waiting.get(message.id);
                waiting.delete(message.id);
                if (message.error) reject(new Error(JSON.stringify(message.error)));
                else resolve(message.result);
            } else {
                for (const listener of listeners) listener(message);
            }
        }
    });
    const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
        const id = nextId++;
        waiting.set(id, {resolve, reject});
        toBrowser.write(JSON.stringify({id, method, params, sessionId}) + '\0');
    });
    return {send, listeners};
}

let cdp, session;
const page = (method, params) => cdp.send(method, params, session);

// Evaluates EXPRESSION in the page (awaiting a promise) and returns its value.
async function evaluate(expression) {
    const result = await page('Runtime.evaluate',
        {expression, awaitPromise: true, returnByValue: true});
    if (result.exceptionDetails)
        throw new Error(`${expression}: ${JSON.stringify(result.exceptionDetails)}`);
    return result.result.value;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- what is expected
let failures = 0;
function check(ok, what) {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) failures++;
}

// `qzl render` of frame N of FILE at W x H (RGBA), run in an empty folder so that no
// settings file is read unless one is given.
function reference(file, width, height, frame, settings, colours) {
    const out = path.join(work, `ref-${frame}.png`);
    const args = ['render', file, '--size', `${width}x${height}`, '--frame', String(frame), '-o', out];
    if (settings) args.push('--settings', settings);
    if (colours) args.push('--colours', String(colours));
    // A missing file still draws the built-in object, but the command then exits 1.
    const run = spawnSync(qzl, args, {cwd: work, stdio: ['ignore', 'ignore', 'ignore']});
    const missing = !fs.existsSync(file);
    if (run.status !== (missing ? 1 : 0)) throw new Error(`qzl ${args.join(' ')}: status ${run.status}`);
    return readPng(out).rgba;
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

async function differingBytes(expected) {
    const got = Buffer.from(await evaluate('qzPage.canvasPixels()'), 'base64');
    if (got.length !== expected.length) return `size ${got.length} != ${expected.length}`;
    let count = 0, first = -1;
    for (let i = 0; i < got.length; ++i)
        if (got[i] !== expected[i]) {
            count++;
            if (first < 0) first = i - (i % 4);
        }
    const at = (bytes) => [...bytes.subarray(first, first + 4)].join(',');
    return `${count} bytes differ, first at pixel ${first / 4}: ${at(got)} for ${at(expected)}`;
}

const base64 = (file) => fs.readFileSync(file).toString('base64');

// Frames 1, 2 and 51 of a scene on the canvas against `qzl render`.
async function compareFrames(name, file, width, height, settings, colours = 0) {
    await evaluate(`qzPage.pause(); qzPage.fixSize(${width}, ${height}); qzPage.setColours(${colours})`);
    const settingsArg = settings ? `'${base64(settings)}'` : 'null';
    const known = await evaluate(`qzPage.openScene(${JSON.stringify(name)}, null, ${settingsArg})`);
    if (!known) await evaluate(`qzPage.openScene(${JSON.stringify(name)}, '${base64(file)}', ${settingsArg})`);
    // Paused, the page shows the first frame of what it opened.
    let frame = (await evaluate('qzPage.status()')).frame;
    for (const wanted of [1, 2, 51]) {
        while (frame < wanted) {
            await evaluate('qzPage.step()');
            frame++;
        }
        const expected = reference(file, width, height, wanted, settings, colours);
        const digest = await evaluate('qzPage.canvasDigest()');
        const same = digest === sha256(expected);
        check(same, `${name}${settings ? ' with ' + path.basename(settings) : ''}` +
            `${colours ? ' in 256 colours' : ''} ` +
            `${width}x${height} frame ${wanted}` + (same ? '' : `: ${await differingBytes(expected)}`));
    }
}

// Picks FILE with the page's file input, as a user would, and waits for the page to show it;
// meanwhile the page's animation must keep running (no gap of half a second).
async function pickFile(file) {
    await evaluate('qzPage.fixSize(640, 480); qzPage.play(); qzPage.resetLongestGap()');
    // A message left from the file before must not be taken for this one's.
    await evaluate("document.getElementById('message').textContent = ''");
    const {root} = await page('DOM.getDocument', {});
    const {nodeId} = await page('DOM.querySelector', {nodeId: root.nodeId, selector: '#files'});
    const started = Date.now();
    await page('DOM.setFileInputFiles', {files: [file], nodeId});
    let status;
    for (;;) {
        await sleep(50);
        status = await evaluate('qzPage.status()');
        if (!status.busy && status.message.startsWith(path.basename(file)) && status.frame > 0) break;
        if (Date.now() - started > 60000) throw new Error(`${file}: not shown after a minute`);
    }
    status.seconds = (Date.now() - started) / 1000;
    return status;
}

async function pickedFiles() {
    const builtin = reference(path.join(work, 'none.QZL'), 640, 480, 1);
    for (const [name, expectText] of [['BAD.QZL', 'could not be loaded'], ['EMPTY.QZL', 'is empty']]) {
        const status = await pickFile(path.join(scenesDir, name));
        check(status.message.includes(expectText) && status.message.includes('built-in object'),
            `${name}: the page says "${status.message}"`);
        check(status.longestGap < 500, `${name}: the page kept drawing (longest gap ${status.longestGap.toFixed(0)} ms)`);
        // The first frame of what it shows is the built-in object.
        await evaluate('qzPage.pause()');
        await evaluate(`qzPage.openScene(${JSON.stringify(name)}, null, null)`);
        check(await evaluate('qzPage.canvasDigest()') === sha256(builtin), `${name}: the built-in object is shown`);
    }
    // What the loader did silently, listed under the status line.
    const wrapped = await pickFile(path.join(dataDir, 'check/wrapped_count.qzl'));
    check(wrapped.findings.some((f) => f.startsWith('line 2: warning: block of 40000 points: the count wraps to -25536')),
        `wrapped_count.qzl: the page lists ${JSON.stringify(wrapped.findings)}`);
    const clean = await pickFile(path.join(samplesDir, 'GOBLET.QZL'));
    check(clean.findings.length === 0, `GOBLET.QZL: no findings listed (${clean.findings.length})`);
    // Text that is no scene, and random bytes: the page says so, in the error style.
    fs.writeFileSync(path.join(work, 'hello.qzl'), 'hello world');
    fs.writeFileSync(path.join(work, 'noise.qzl'), crypto.randomBytes(4096));
    for (const name of ['hello.qzl', 'noise.qzl']) {
        const status = await pickFile(path.join(work, name));
        const styled = await evaluate("document.getElementById('message').classList.contains('error')");
        check(status.message === `${name} holds no scene: showing the built-in object.` && styled,
            `${name}: the page says "${status.message}"${styled ? '' : ' (not as an error)'}`);
    }
    // The same file picked again after an edit is read again, as the same entry.
    const edited = path.join(work, 'EDITED.QZL');
    const cube = (n) => 'BEGINOBJECT,E\r\nBEGINPLOT\r\n' +
        [...Array(n).keys()].map((k) => `p${k},${k},${k * k},1\r\n`).join('') +
        `ENDPLOT\r\nBEGINLINE\r\nl,${n},${[...Array(n).keys()].map((k) => k + 1).join(',')}\r\nENDLINE\r\nENDOBJECT\r\n`;
    fs.writeFileSync(edited, cube(3));
    const firstPick = await pickFile(edited);
    fs.writeFileSync(edited, cube(5));
    const again = await pickFile(edited);
    const entries = await evaluate("[...document.querySelectorAll('#sample option')].filter((o) => o.textContent.startsWith('EDITED.QZL')).length");
    check(firstPick.message.startsWith('EDITED.QZL: 3 points') && again.message.startsWith('EDITED.QZL: 5 points') &&
        entries === 1, `picked again after an edit: "${firstPick.message}" then "${again.message}", ${entries} entry`);
    check(await evaluate("document.getElementById('files').value === ''"), 'the file input is emptied after each pick');
    const large = path.join(scenesDir, 'LARGE.QZL');
    const status = await pickFile(large);
    check(/32000 points, 32000 elements/.test(status.message),
        `LARGE.QZL (${fs.statSync(large).size} bytes): "${status.message}" after ${status.seconds.toFixed(1)} s`);
    check(status.longestGap < 500, `LARGE.QZL: the page kept drawing while it loaded (longest gap ${status.longestGap.toFixed(0)} ms)`);
}

// Full screen with the saver's rules: a key shows the next of the files picked, moving the
// pointer leaves full screen.
async function saverRules() {
    await evaluate('qzPage.fixSize(0, 0); qzPage.play()');
    const {root} = await page('DOM.getDocument', {});
    const {nodeId} = await page('DOM.querySelector', {nodeId: root.nodeId, selector: '#files'});
    await page('DOM.setFileInputFiles', {nodeId,
        files: [path.join(samplesDir, 'HOUSE.QZL'), path.join(samplesDir, 'GLOBE.QZL')]});
    const waitFor = async (test, what) => {
        for (let k = 0; k < 200; ++k) {
            const status = await evaluate('qzPage.status()');
            if (test(status)) return true;
            await sleep(50);
        }
        console.log(`     (waited in vain for ${what})`);
        return false;
    };
    check(await waitFor((s) => s.message.startsWith('HOUSE.QZL') && !s.busy, 'HOUSE.QZL'), 'two picked files: the first is shown');
    await page('Runtime.evaluate', {expression: 'document.documentElement.requestFullscreen()',
        awaitPromise: true, userGesture: true});
    check(await evaluate('!!document.fullscreenElement'), 'full screen entered');
    await page('Input.dispatchKeyEvent', {type: 'keyDown', key: 'a', code: 'KeyA', text: 'a'});
    await page('Input.dispatchKeyEvent', {type: 'keyUp', key: 'a', code: 'KeyA'});
    check(await waitFor((s) => s.message.startsWith('GLOBE.QZL') && !s.busy, 'GLOBE.QZL'), 'a key shows the next picked file');
    check(await evaluate('!!document.fullscreenElement'), 'the key leaves full screen on');
    await sleep(600);
    for (const [x, y] of [[100, 100], [140, 120]])
        await page('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
    await sleep(300);
    check(!(await evaluate('!!document.fullscreenElement')), 'moving the pointer leaves full screen');
}

// The caption the saver window would show: the entry's name for the tumble, the keyframe's
// caption for each movie segment.
async function captions() {
    await evaluate('qzPage.pause(); qzPage.fixSize(640, 480)');
    const captionAt = async (name, frames) => {
        await evaluate(`qzPage.openScene('${name}', null, null)`);
        const seen = [];
        for (let frame = 1; frame <= Math.max(...frames); ++frame) {
            if (frame > 1) await evaluate('qzPage.step()');
            if (frames.includes(frame)) seen.push((await evaluate('qzPage.status()')).caption);
        }
        return seen.join(' | ');
    };
    const tumble = await captionAt('GOBLET.QZL', [1]);
    check(tumble === 'Qorvel Show Screen Saver presents: GOBLET.QZL', `GOBLET.QZL caption "${tumble}"`);
    const movie = await captionAt('HOUSE.QZL', [1, 50, 51, 101]);
    check(movie === 'Front | Front | Corner | Side', `HOUSE.QZL captions at frames 1, 50, 51, 101: "${movie}"`);
}

// The canvas follows the window: a new size opens the scene again at that size.
async function followsResize() {
    await evaluate('qzPage.fixSize(0, 0); qzPage.play()');
    await page('Emulation.setDeviceMetricsOverride', {width: 500, height: 300, deviceScaleFactor: 1, mobile: false});
    let status;
    for (let k = 0; k < 100; ++k) {
        await sleep(50);
        status = await evaluate('qzPage.status()');
        if (status.width === 500 && status.height === 300 && !status.busy && status.frame > 0) break;
    }
    check(status.width === 500 && status.height === 300, `a window of 500x300 gives a canvas of ${status.width}x${status.height}`);
    await page('Emulation.clearDeviceMetricsOverride', {});
}

// Frames per second on the canvas (paced by the display) and of drawing alone, at 1920x1080.
async function frameRates() {
    const rates = [];
    for (const [name, file] of [['the built-in object', path.join(work, 'none.QZL')],
        ['TORUS.QZL (32767 planes)', path.join(scenesDir, 'TORUS.QZL')]]) {
        await evaluate('qzPage.pause(); qzPage.fixSize(1920, 1080)');
        const label = path.basename(file);
        const known = await evaluate(`qzPage.openScene('${label}', null, null)`);
        if (!known) {
            const bytes = fs.existsSync(file) ? `'${base64(file)}'` : `''`;
            await evaluate(`qzPage.openScene('${label}', ${bytes}, null)`);
        }
        const first = (await evaluate('qzPage.status()')).frame;
        await evaluate('qzPage.play()');
        const start = Date.now();
        await sleep(3000);
        const shown = (await evaluate('qzPage.status()')).frame - first;
        await evaluate('qzPage.pause()');
        const seconds = (Date.now() - start) / 1000;
        const drawn = await evaluate('qzPage.bench(60)');
        rates.push(`${name} at 1920x1080: ${(shown / seconds).toFixed(1)} frames/s on the canvas, ` +
            `${drawn.framesPerSecond.toFixed(1)} frames/s drawing alone`);
    }
    for (const line of rates) console.log(`rate ${line}`);
}

// Paused, whatever makes the scene open again (another scene, 256 colours, a new window
// size) shows its first frame at once, not a black canvas at frame 0.
async function pausedRedraws() {
    await evaluate('qzPage.pause(); qzPage.fixSize(640, 480); qzPage.setColours(0)');
    const goblet = path.join(samplesDir, 'GOBLET.QZL');
    const shows = async (what, width, height, colours) => {
        const status = await evaluate('qzPage.status()');
        const same = await evaluate('qzPage.canvasDigest()') ===
            sha256(reference(goblet, width, height, 1, null, colours));
        check(status.frame === 1 && same, `paused, ${what}: frame ${status.frame}` +
            (same ? ', the first frame' : ', not the first frame'));
    };
    await evaluate("qzPage.openScene('GOBLET.QZL', null, null)");
    await shows('another scene', 640, 480, 0);
    await evaluate("document.getElementById('colours').click()");
    for (let k = 0; k < 100 && (await evaluate('qzPage.status()')).busy; ++k) await sleep(20);
    await sleep(100);
    await shows('256 colours', 640, 480, 256);
    await evaluate("document.getElementById('colours').click()");
    await sleep(300);
    await evaluate('qzPage.fixSize(0, 0)');
    await page('Emulation.setDeviceMetricsOverride', {width: 400, height: 300, deviceScaleFactor: 1, mobile: false});
    for (let k = 0; k < 100; ++k) {
        const status = await evaluate('qzPage.status()');
        if (status.width === 400 && !status.busy && status.frame === 1) break;
        await sleep(50);
    }
    await shows('a new window size', 400, 300, 0);
    await page('Emulation.clearDeviceMetricsOverride', {});
    await evaluate('qzPage.fixSize(640, 480)');
}

// "Save frame as PNG" while playing: the file's name numbers the frame its picture holds.
async function savedFrameName() {
    await evaluate(`window.qzSaved = null;
        HTMLAnchorElement.prototype.click = function () {
            fetch(this.href).then((r) => r.arrayBuffer()).then((b) => {
                const bytes = new Uint8Array(b);
                let text = '';
                for (let i = 0; i < bytes.length; i += 0x8000)
                    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                window.qzSaved = {name: this.download, png: btoa(text)};
            });
        };
        qzPage.fixSize(640, 480); qzPage.openScene('GOBLET.QZL', null, null).then(() => qzPage.play())`);
    await sleep(700);
    await evaluate("document.getElementById('save').click()");
    let saved = null;
    for (let k = 0; k < 100 && !saved; ++k) {
        await sleep(50);
        saved = await evaluate('window.qzSaved');
    }
    await evaluate('qzPage.pause()');
    const frame = saved && Number((/-(\d+)\.png$/.exec(saved.name) || [])[1]);
    let same = false;
    if (frame) {
        const file = path.join(work, 'saved.png');
        fs.writeFileSync(file, Buffer.from(saved.png, 'base64'));
        same = sha256(readPng(file).rgba) ===
            sha256(reference(path.join(samplesDir, 'GOBLET.QZL'), 640, 480, frame));
    }
    check(same, `a frame saved while playing, "${saved && saved.name}", holds frame ${frame}`);
}

// "Open files…" is a button: reachable with Tab, and Enter opens the file chooser.
async function openFilesByKeyboard() {
    await page('Page.setInterceptFileChooserDialog', {enabled: true});
    let opened = false;
    const listener = (message) => {
        if (message.method === 'Page.fileChooserOpened') opened = true;
    };
    cdp.listeners.push(listener);
    await evaluate("document.body.classList.remove('folded'); document.activeElement.blur()");
    // Tab from the start of the page until the button has the focus.
    let focused = '';
    for (let k = 0; k < 10 && focused !== 'open'; ++k) {
        await page('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9});
        await page('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9});
        focused = await evaluate('document.activeElement.id');
    }
    await page('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r'});
    await page('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13});
    for (let k = 0; k < 40 && !opened; ++k) await sleep(50);
    cdp.listeners.splice(cdp.listeners.indexOf(listener), 1);
    await page('Page.setInterceptFileChooserDialog', {enabled: false});
    check(focused === 'open' && opened, `"Open files…" by keyboard: focus on "${focused}", ` +
        `Enter ${opened ? 'opens' : 'does not open'} the file chooser`);
}

// A fault inside the module (a surface too large for its memory) is the scene's: the
// settings stay, and the next scene plays in a new module with them.
async function recoversFromAFault() {
    const settings = path.join(dataDir, 'render', 'labels_ini.dat');
    await evaluate('qzPage.pause(); qzPage.fixSize(16384, 16384)');
    await evaluate(`qzPage.openScene('GOBLET.QZL', null, '${base64(settings)}')`);
    const fault = await evaluate('qzPage.status()');
    check(/GOBLET\.QZL at 16384x16384: /.test(fault.message) && !/not used/.test(fault.message),
        `a fault at 16384x16384 is the scene's: "${fault.message}"`);
    await evaluate('qzPage.fixSize(640, 480)');
    await evaluate(`qzPage.openScene('ORION.QZL', null, '${base64(settings)}')`);
    const after = await evaluate('qzPage.status()');
    const same = await evaluate('qzPage.canvasDigest()') ===
        sha256(reference(path.join(samplesDir, 'ORION.QZL'), 640, 480, 1, settings));
    check(after.message.startsWith('ORION.QZL: ') && same,
        `after the fault ORION.QZL plays with the settings: "${after.message}"${same ? '' : ', other picture'}`);
}

// The panel folds to its button; H and pointing at it bring it back.
async function panelFolds() {
    await page('Input.dispatchMouseEvent', {type: 'mouseMoved', x: 900, y: 700});
    const controlsShown = () => evaluate("document.getElementById('controls').offsetHeight > 0");
    const panelHeight = () => evaluate("document.getElementById('panel').offsetHeight");
    const open = await panelHeight();
    await evaluate("document.getElementById('fold').click()");
    const folded = await panelHeight();
    const hiddenAfterClick = !(await controlsShown());
    await page('Input.dispatchKeyEvent', {type: 'keyDown', key: 'h', code: 'KeyH', text: 'h'});
    await page('Input.dispatchKeyEvent', {type: 'keyUp', key: 'h', code: 'KeyH'});
    const byKey = await controlsShown();
    await evaluate("document.getElementById('fold').click()");
    const box = await evaluate("(() => { const r = document.getElementById('fold').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    await page('Input.dispatchMouseEvent', {type: 'mouseMoved', x: box[0], y: box[1]});
    const byHover = await controlsShown();
    await page('Input.dispatchMouseEvent', {type: 'mouseMoved', x: 900, y: 700});
    const awayAgain = !(await controlsShown());
    await evaluate("document.getElementById('fold').click()");
    check(hiddenAfterClick && folded < open / 3 && byKey && byHover && awayAgain,
        `the panel folds (${open} to ${folded} pixels high) and comes back on H (${byKey}) and on pointing (${byHover})`);
}

// What assistive technology meets: the canvas has a name, the frame counter is not a live
// region (it would be read out at every frame), and the icon is served.
async function accessibleAndIcon() {
    const named = await evaluate("document.getElementById('screen').getAttribute('aria-label') || ''");
    check(named.length > 0, `the canvas is named "${named}"`);
    const live = await evaluate(`(() => { const f = document.getElementById('frame');
        const region = f.closest('output, [role=status], [role=log], [aria-live]');
        return region ? region.outerHTML.slice(0, 60) : ''; })()`);
    check(live === '', `the frame counter is no live region${live ? ': ' + live : ''}`);
    const icon = await evaluate(`(async () => { const link = document.querySelector('link[rel~=icon]');
        if (!link) return 'no icon link';
        const reply = await fetch(link.href);
        return reply.ok ? (await reply.text()).includes('<svg') ? 'ok' : 'not an SVG' : 'status ' + reply.status; })()`);
    check(icon === 'ok', `the page's icon is served: ${icon}`);
}

// Opened from disk, or in a browser without workers, the page says what it needs.
async function saysWhatItNeeds() {
    const loadAndRead = async (address) => {
        await page('Page.navigate', {url: address});
        for (let k = 0; k < 100; ++k) {
            await sleep(50);
            const text = await evaluate("(document.getElementById('message') || {}).textContent || ''").catch(() => '');
            if (text) return text;
        }
        return '';
    };
    const fromDisk = await loadAndRead('file://' + path.join(path.dirname(samplesDir), 'index.html'));
    check(/served over HTTP/.test(fromDisk), `opened from disk the page says "${fromDisk}"`);
    const {identifier} = await page('Page.addScriptToEvaluateOnNewDocument', {source: 'delete window.Worker;'});
    const noWorker = await loadAndRead(url);
    await page('Page.removeScriptToEvaluateOnNewDocument', {identifier});
    check(/needs a browser with Web Workers/.test(noWorker), `without workers the page says "${noWorker}"`);
}

async function main() {
    const browser = launch();
    cdp = protocol(browser);
    try {
        let target;
        for (let k = 0; k < 100 && !target; ++k) {
            const {targetInfos} = await cdp.send('Target.getTargets');
            target = targetInfos.find((t) => t.type === 'page');
            if (!target) await sleep(100);
        }
        if (!target) throw new Error('the browser opened no page');
        ({sessionId: session} = await cdp.send('Target.attachToTarget', {targetId: target.targetId, flatten: true}));
        await page('Page.enable');
        await page('Runtime.enable');
        await saysWhatItNeeds();
        await page('Page.navigate', {url});
        for (let k = 0; k < 200 && !(await evaluate('typeof qzPage === "object"').catch(() => false)); ++k)
            await sleep(50);
        await evaluate('qzPage.ready');

        const samples = JSON.parse(fs.readFileSync(path.join(samplesDir, 'index.json'), 'utf8'));
        for (const name of samples)
            for (const [w, h] of [[640, 480], [1, 1], [1280, 720]])
                await compareFrames(name, path.join(samplesDir, name), w, h);
        const labelSettings = path.join(dataDir, 'render', 'labels_ini.dat');
        await compareFrames('ORION.QZL', path.join(samplesDir, 'ORION.QZL'), 640, 480, labelSettings);
        await compareFrames('labels.qzl', path.join(dataDir, 'render', 'labels.qzl'), 640, 480, labelSettings);
        await compareFrames('GLYPHS.QZL', path.join(scenesDir, 'GLYPHS.QZL'), 640, 480, labelSettings);
        for (const name of ['GOBLET.QZL', 'HOUSE.QZL'])
            await compareFrames(name, path.join(samplesDir, name), 640, 480, null, 256);
        await evaluate('qzPage.setColours(0); qzPage.openScene("HOUSE.QZL", null, null)');

        await captions();
        await pausedRedraws();
        await savedFrameName();
        await recoversFromAFault();
        await accessibleAndIcon();
        await panelFolds();
        await openFilesByKeyboard();
        await pickedFiles();
        await saverRules();
        await followsResize();
        if (screenshot) {
            await evaluate('qzPage.fixSize(0, 0)');
            await page('Emulation.setDeviceMetricsOverride', {width: 960, height: 600, deviceScaleFactor: 1, mobile: false});
            await evaluate('qzPage.openScene("HOUSE.QZL", null, null).then(() => qzPage.play())');
            await sleep(1500);
            const {data} = await page('Page.captureScreenshot', {format: 'png'});
            fs.writeFileSync(screenshot, Buffer.from(data, 'base64'));
            await page('Emulation.clearDeviceMetricsOverride', {});
        }
        await frameRates();
    } finally {
        // Closed through the protocol, so that its helper processes leave with it.
        const exited = new Promise((resolve) => browser.once('exit', resolve));
        await Promise.race([cdp.send('Browser.close').catch(() => {}), sleep(5000)]);
        await Promise.race([exited, sleep(5000)]);
        browser.kill();
        for (let k = 0; k < 10 && fs.existsSync(work); ++k) {
            try {
                fs.rmSync(work, {recursive: true, force: true});
            } catch (error) {
                await sleep(200); // a helper process may still be writing its profile
            }
        }
    }
    console.log(failures ? `web: ${failures} checks failed` : 'web: all checks passed');
    process.exit(failures ? 1 : 0);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
