// The page: a canvas the size of the window showing what the saver draws, the scenes to pick
// from, and the controls. The core runs in worker.js; every frame it draws arrives as RGBA
// bytes and goes onto the canvas with one putImageData, paced by requestAnimationFrame.
'use strict';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});
const ui = {};
for (const id of ['sample', 'open', 'files', 'play', 'step', 'frame', 'caption', 'message',
    'colours', 'save', 'fullscreen', 'rules', 'settings', 'busy', 'drop', 'fold', 'findings'])
    ui[id] = document.getElementById(id);

// The page's state. `scenes` is what the scene list offers: the samples, then the files
// dropped or picked (each {name, bytes}); `current` its entry shown.
const state = {
    scenes: [], current: -1, settings: null, settingsName: '',
    playing: true, fixedSize: null, width: 0, height: 0,
    worker: null, nextId: 1, pending: new Map(), framePending: false, spare: [],
    ready: [], opened: 0, broken: false,
    openBusy: false, frame: 0, lastFrameTime: 0, longestGap: 0,
};

function call(request, transfer = []) {
    request.id = state.nextId++;
    return new Promise((resolve) => {
        state.pending.set(request.id, resolve);
        state.worker.postMessage(request, transfer);
    });
}

function startWorker() {
    if (state.worker) state.worker.terminate();
    for (const resolve of state.pending.values()) resolve({error: 'restarted'});
    state.pending.clear();
    state.framePending = false;
    state.ready = [];
    state.worker = new Worker('worker.js');
    state.worker.onerror = (event) => {
        say(`The drawing worker could not start (${event.message || 'worker.js or the module ' +
            'did not load'}).`, true);
        for (const resolve of state.pending.values()) resolve({error: 'no worker'});
        state.pending.clear();
    };
    state.worker.onmessage = (event) => {
        const resolve = state.pending.get(event.data.id);
        state.pending.delete(event.data.id);
        if (resolve) resolve(event.data);
    };
}

function say(text, isError = false) {
    ui.message.textContent = text;
    ui.message.classList.toggle('error', isError);
}

// What the loader did silently with the file: one item per finding, its line as a tooltip.
function showFindings(text) {
    ui.findings.replaceChildren();
    for (const record of (text || '').split('\x1e').filter(Boolean)) {
        const [line, severity, message, lineText] = record.split('\x1f');
        const item = document.createElement('li');
        item.textContent = (line !== '0' ? `line ${line}: ` : '') + `${severity}: ${message}`;
        if (lineText) item.title = lineText;
        item.classList.toggle('error', severity === 'error');
        ui.findings.append(item);
    }
    ui.findings.hidden = ui.findings.childElementCount === 0;
}

// The surface size: the canvas in device pixels, which is the window unless a test fixed it.
function surfaceSize() {
    if (state.fixedSize) return state.fixedSize;
    const ratio = window.devicePixelRatio || 1;
    return {
        width: Math.max(1, Math.round(window.innerWidth * ratio)),
        height: Math.max(1, Math.round(window.innerHeight * ratio)),
    };
}

const statusTexts = ['', 'could not be loaded', 'is not a scene file', 'was not found', 'is empty',
    'holds no scene'];
const settingsDefault = 'Settings: the defaults';

// Opens the current scene for the current surface size, as the saver opens a new window:
// settings and scene file read again, the animation from its first frame.
async function openCurrent() {
    const scene = state.scenes[state.current];
    if (!scene) return null;
    const {width, height} = surfaceSize();
    state.width = width;
    state.height = height;
    canvas.width = width;
    canvas.height = height;
    state.openBusy = true;
    state.opened++;
    state.ready = [];
    ui.busy.hidden = false;
    const size = scene.bytes.byteLength.toLocaleString();
    ui.busy.textContent = `Loading ${scene.name} (${size} bytes)…`;
    let reply = await call({
        type: 'open', name: scene.name, bytes: scene.bytes.slice(0), width, height,
        settings: state.settings ? state.settings.slice(0) : null,
        colours: ui.colours.checked ? 256 : 0,
    });
    if (reply.error) {
        // After a fault the module is not to be trusted: a new one serves what comes next.
        startWorker();
        if (reply.inSettings) {
            // A settings file that ends the saver with an error: the page drops it instead.
            say(`${state.settingsName} was not used: ${reply.error}`, true);
            state.settings = null;
            ui.settings.textContent = settingsDefault;
            reply = await call({
                type: 'open', name: scene.name, bytes: scene.bytes.slice(0), width, height,
                settings: null, colours: ui.colours.checked ? 256 : 0,
            });
            if (reply.error) startWorker();
        }
        if (reply.error) say(`${scene.name} at ${width}x${height}: ${reply.error}`, true);
    } else if (reply.status !== 0) {
        say(`${scene.name} ${statusTexts[reply.status]}` +
            (reply.message ? ` (${reply.message})` : '') + ': showing the built-in object.', true);
    } else {
        say(`${scene.name}: ${reply.points} points, ${reply.elements} elements.`);
    }
    showFindings(reply.findings);
    // Nothing to draw until a scene opens in the new module.
    state.broken = !!reply.error;
    state.openBusy = false;
    ui.busy.hidden = true;
    state.frame = 0;
    ui.frame.textContent = '0';
    ui.caption.textContent = reply.caption || '';
    document.title = reply.caption || 'QZ!Saver';
    // Paused, the new scene still shows its first frame rather than a black canvas.
    if (!state.playing && !state.broken) await step();
    return reply;
}

// Frames are drawn up to two ahead, so that the worker draws while frames wait for the
// display. A reply for a scene that has been replaced since is dropped.
const framesAhead = 2;
function requestFrame() {
    state.framePending = true;
    const buffer = state.spare.pop() || null;
    const opened = state.opened;
    call({type: 'frame', buffer}, buffer ? [buffer] : []).then((reply) => {
        state.framePending = false;
        if (reply.error || opened !== state.opened) return;
        state.ready.push(reply);
        if (state.playing && state.ready.length < framesAhead) requestFrame();
    });
}

function present(reply) {
    const pixels = new Uint8ClampedArray(reply.pixels);
    context.putImageData(new ImageData(pixels, reply.width, reply.height), 0, 0);
    state.spare.push(reply.pixels);
    state.frame = reply.frame;
    ui.frame.textContent = String(reply.frame);
    if (ui.caption.textContent !== reply.caption) {
        ui.caption.textContent = reply.caption;
        document.title = reply.caption;
    }
}

function tick(time) {
    if (state.lastFrameTime)
        state.longestGap = Math.max(state.longestGap, time - state.lastFrameTime);
    state.lastFrameTime = time;
    if (state.playing && !state.openBusy && !state.broken && state.current >= 0) {
        if (state.ready.length) present(state.ready.shift());
        if (!state.framePending && state.ready.length < framesAhead) requestFrame();
    }
    requestAnimationFrame(tick);
}

function setPlaying(playing) {
    state.playing = playing;
    ui.play.textContent = playing ? 'Pause' : 'Play';
    ui.step.disabled = playing;
}

// One frame on, paused: the frame drawn ahead if there is one, else the next one drawn now.
async function step() {
    if (state.playing || state.openBusy || state.broken) return;
    for (;;) {
        if (state.ready.length) {
            present(state.ready.shift());
            return;
        }
        if (!state.framePending) requestFrame();
        await new Promise((r) => setTimeout(r, 1));
    }
}

function fillSceneList() {
    ui.sample.textContent = '';
    state.scenes.forEach((scene, index) => {
        const option = document.createElement('option');
        option.value = String(index);
        option.textContent = scene.dropped ? `${scene.name} (yours)` : scene.name;
        ui.sample.appendChild(option);
    });
    ui.sample.value = String(state.current);
}

async function choose(index) {
    state.current = index;
    ui.sample.value = String(index);
    return openCurrent();
}

// Files picked or dropped: "3d_ini.dat" becomes the settings, every other file a scene of
// the list; the first new scene is shown.
async function takeFiles(files) {
    let first = -1;
    for (const file of files) {
        const bytes = await file.arrayBuffer();
        if (file.name.toLowerCase() === '3d_ini.dat') {
            state.settings = bytes;
            state.settingsName = file.name;
            ui.settings.textContent = `Settings: ${file.name}`;
            continue;
        }
        // A file picked again is read again (it may have been edited): same entry, new bytes.
        let index = state.scenes.findIndex((s) => s.dropped && s.name === file.name);
        if (index >= 0) state.scenes[index].bytes = bytes;
        else index = state.scenes.push({name: file.name, bytes, dropped: true}) - 1;
        if (first < 0) first = index;
    }
    fillSceneList();
    return choose(first >= 0 ? first : Math.max(state.current, 0));
}

// The next scene among the dropped files (all scenes when none was dropped), as a key press
// ends a scene of the saver's playlist.
function nextScene() {
    const dropped = state.scenes.map((s, i) => (s.dropped ? i : -1)).filter((i) => i >= 0);
    const pool = dropped.length ? dropped : state.scenes.map((_, i) => i);
    const at = pool.indexOf(state.current);
    choose(pool[(at + 1) % pool.length]);
}

function savePicture() {
    // The canvas is taken now, with the number of the frame it shows now: the picture is
    // encoded later, when more frames may have come.
    const scene = state.scenes[state.current];
    const stem = scene ? scene.name.replace(/\.[^.]*$/, '') : 'frame';
    const name = `${stem}-${state.frame}.png`;
    canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.download = name;
        link.href = URL.createObjectURL(blob);
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
}

// Full screen with the saver's rules: moving the pointer leaves, a key or a mouse button
// shows the next scene.
let fullscreenSince = 0;
function inSaverMode() {
    return document.fullscreenElement && ui.rules.checked;
}
document.addEventListener('fullscreenchange', () => {
    fullscreenSince = performance.now();
    document.body.classList.toggle('saver', !!inSaverMode());
});
document.addEventListener('pointermove', (event) => {
    // The first moments after the switch deliver the pointer's own settling moves.
    if (inSaverMode() && performance.now() - fullscreenSince > 500 &&
        (event.movementX || event.movementY))
        document.exitFullscreen();
});
document.addEventListener('keydown', (event) => {
    if (inSaverMode()) {
        event.preventDefault();
        nextScene();
    } else if (event.target === document.body && event.key === ' ') {
        event.preventDefault();
        setPlaying(!state.playing);
    } else if ((event.key === 'h' || event.key === 'H') && !event.ctrlKey && !event.altKey &&
        !event.metaKey && !(event.target instanceof HTMLSelectElement)) {
        setFolded(!document.body.classList.contains('folded'));
    }
});
canvas.addEventListener('pointerdown', () => {
    if (inSaverMode()) nextScene();
});

// A resize is a new window: the scene opens again at the new size.
let resizeTimer = 0;
window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
        const {width, height} = surfaceSize();
        if (width !== state.width || height !== state.height) openCurrent();
    }, 150);
});

// The panel folds away to its button; pointing at it or H brings it back.
function setFolded(folded) {
    document.body.classList.toggle('folded', folded);
    ui.fold.textContent = folded ? 'Controls' : 'Hide controls';
    ui.fold.setAttribute('aria-expanded', String(!folded));
}

ui.sample.addEventListener('change', () => choose(Number(ui.sample.value)));
ui.open.addEventListener('click', () => ui.files.click());
ui.files.addEventListener('change', () => {
    const files = [...ui.files.files];
    ui.files.value = ''; // so that picking the same file again reads it again
    takeFiles(files);
});
ui.fold.addEventListener('click', () => setFolded(!document.body.classList.contains('folded')));
ui.play.addEventListener('click', () => setPlaying(!state.playing));
ui.step.addEventListener('click', step);
ui.colours.addEventListener('change', openCurrent);
ui.save.addEventListener('click', savePicture);
ui.fullscreen.addEventListener('click', () => document.documentElement.requestFullscreen());
for (const type of ['dragenter', 'dragover'])
    document.addEventListener(type, (event) => {
        event.preventDefault();
        ui.drop.hidden = false;
    });
document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) ui.drop.hidden = true;
});
document.addEventListener('drop', (event) => {
    event.preventDefault();
    ui.drop.hidden = true;
    if (event.dataTransfer.files.length) takeFiles([...event.dataTransfer.files]);
});

// What the page cannot work without, said on the page instead of a blank canvas.
function missingNeeds() {
    if (location.protocol === 'file:')
        return 'This page must be served over HTTP: opened from disk, the browser lets it ' +
            'neither start its drawing worker nor read the samples. In web/, run ' +
            '"python3 -m http.server 8000" and open http://127.0.0.1:8000/.';
    if (typeof Worker === 'undefined' || typeof WebAssembly === 'undefined')
        return 'This page needs a browser with Web Workers and WebAssembly, which draw the ' +
            'frames; this one lacks them.';
    return '';
}

async function start() {
    const missing = missingNeeds();
    if (missing) {
        say(missing, true);
        return;
    }
    startWorker();
    const names = await (await fetch('samples/index.json')).json();
    for (const name of names) {
        const bytes = await (await fetch('samples/' + name)).arrayBuffer();
        state.scenes.push({name, bytes, dropped: false});
    }
    fillSceneList();
    setPlaying(true);
    requestAnimationFrame(tick);
    await choose(0);
}

// What the page's tests drive: a fixed surface size, scenes by name, single frames, and the
// canvas read back.
window.qzPage = {
    ready: null,
    fixSize(width, height) {
        state.fixedSize = width ? {width, height} : null;
    },
    async openScene(name, bytesBase64, settingsBase64) {
        const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0)).buffer;
        state.settings = settingsBase64 ? decode(settingsBase64) : null;
        let index = state.scenes.findIndex((s) => s.name === name);
        if (bytesBase64 !== undefined && bytesBase64 !== null) {
            state.scenes.push({name, bytes: decode(bytesBase64), dropped: true});
            index = state.scenes.length - 1;
            fillSceneList();
        }
        return choose(index);
    },
    setColours(colours) {
        ui.colours.checked = colours === 256;
    },
    pause: () => setPlaying(false),
    play: () => setPlaying(true),
    step,
    async canvasDigest() {
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        const digest = await crypto.subtle.digest('SHA-256', data);
        return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    },
    canvasPixels() {
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000)
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return btoa(text);
    },
    status: () => ({
        frame: state.frame, caption: ui.caption.textContent, message: ui.message.textContent,
        findings: [...ui.findings.children].map((item) => item.textContent),
        width: canvas.width, height: canvas.height, busy: state.openBusy,
        longestGap: state.longestGap,
    }),
    resetLongestGap() {
        state.longestGap = 0;
        state.lastFrameTime = 0;
    },
    async bench(count) {
        return call({type: 'bench', count});
    },
};
window.qzPage.ready = start();
