// Drives the page in headless Chromium over the DevTools protocol (on a pipe, no library) and
// checks it against `qzl render`: the canvas of frames 1, 2 and 51 of every sample at three
// sizes byte for byte, labels with a settings file, the files a user may drop (bad, empty,
// 14 MB: message, built-in object or scene, the page never stalls), a resize, and the frame
// rates. Usage: node drive.js URL QZL SAMPLES DATA SCENES [--screenshot FILE]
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
    let frame = 0;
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
        await evaluate('qzPage.step()');
        check(await evaluate('qzPage.canvasDigest()') === sha256(builtin), `${name}: the built-in object is shown`);
    }
    // What the loader did silently, listed under the status line.
    const wrapped = await pickFile(path.join(dataDir, 'check/wrapped_count.qzl'));
    check(wrapped.findings.some((f) => f.startsWith('line 2: warning: block of 40000 points: the count wraps to -25536')),
        `wrapped_count.qzl: the page lists ${JSON.stringify(wrapped.findings)}`);
    const clean = await pickFile(path.join(samplesDir, 'GOBLET.QZL'));
    check(clean.findings.length === 0, `GOBLET.QZL: no findings listed (${clean.findings.length})`);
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
            await evaluate('qzPage.step()');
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
        for (const name of ['GOBLET.QZL', 'HOUSE.QZL'])
            await compareFrames(name, path.join(samplesDir, name), 640, 480, null, 256);
        await evaluate('qzPage.setColours(0); qzPage.openScene("HOUSE.QZL", null, null)');

        await captions();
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
