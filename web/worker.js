// The core runs here, off the page's thread: a long load never freezes the page. The page
// sends "open" and "frame" messages; every reply names the request it answers.
'use strict';
importScripts('qzsaver.js');

let core = null;
// The core's last line of standard error: the text of a message box, for a fatal error.
let lastError = '';
const ready = createQzModule({printErr: (line) => (lastError = line)}).then((module) => {
    core = {
        module,
        open: module.cwrap('qzOpen', 'number', ['string', 'string', 'number', 'number', 'number']),
        checkSettings: module._qzCheckSettings,
        nextFrame: module._qzNextFrame,
        frameNumber: module._qzFrameNumber,
        caption: () => module.UTF8ToString(module._qzCaption()),
        message: () => module.UTF8ToString(module._qzMessage()),
        findings: () => module.UTF8ToString(module._qzFindings()),
        points: module._qzPointCount,
        elements: module._qzElementCount,
    };
    module.FS.mkdir('/scenes');
});

let width = 1, height = 1;

// The scene file (and the settings file, or none) into the module's file system, then the
// scene opened for W x H as a new saver window would open it.
function open(request) {
    const fs = core.module.FS;
    if (request.settings) {
        fs.writeFile('/3d_ini.dat', new Uint8Array(request.settings));
        // Read alone first: a fault here is the settings file's, not the scene's.
        try {
            core.checkSettings();
        } catch (error) {
            const fault = new Error(String(error));
            fault.inSettings = true;
            throw fault;
        }
    } else if (fs.analyzePath('/3d_ini.dat').exists) {
        fs.unlink('/3d_ini.dat');
    }
    const path = '/scenes/' + request.name.replace(/[\/\\]/g, '_');
    fs.writeFile(path, new Uint8Array(request.bytes));
    width = request.width;
    height = request.height;
    const status = core.open(path, request.name, width, height, request.colours);
    fs.unlink(path);
    return {
        status, message: core.message(), caption: core.caption(), findings: core.findings(),
        points: core.points(), elements: core.elements(),
    };
}

// The next frame as RGBA bytes, into BUFFER when it has the right size (it travels back and
// forth instead of being made anew for every frame).
function frame(request) {
    const size = width * height * 4;
    const start = performance.now();
    const at = core.nextFrame();
    const took = performance.now() - start;
    let pixels = request.buffer && request.buffer.byteLength === size
        ? new Uint8ClampedArray(request.buffer) : new Uint8ClampedArray(size);
    pixels.set(core.module.HEAPU8.subarray(at, at + size));
    return {
        width, height, pixels: pixels.buffer, frame: core.frameNumber(),
        caption: core.caption(), renderMs: took,
    };
}

// Draws COUNT frames as fast as they come and reports the frames per second of drawing alone.
function bench(request) {
    const start = performance.now();
    for (let k = 0; k < request.count; ++k) core.nextFrame();
    const seconds = (performance.now() - start) / 1000;
    return {framesPerSecond: request.count / seconds, frame: core.frameNumber()};
}

self.onmessage = async (event) => {
    const request = event.data;
    let reply;
    lastError = '';
    try {
        await ready;
        if (request.type === 'open') reply = open(request);
        else if (request.type === 'frame') reply = frame(request);
        else if (request.type === 'bench') reply = bench(request);
        else reply = {error: 'unknown request ' + request.type};
    } catch (error) {
        // The module is not to be trusted after a fault: the page starts a new worker.
        // An exception the C++ code did not catch is, on this path, the memory running out.
        const uncaught = typeof WebAssembly.Exception === 'function' &&
            error instanceof WebAssembly.Exception;
        reply = {
            error: lastError.replace(/^message: [^:]*: /, '') ||
                (uncaught ? 'the drawing module failed (out of memory); it was restarted'
                          : String(error)),
            inSettings: !!(error && error.inSettings),
        };
    }
    reply.id = request.id;
    reply.type = request.type;
    self.postMessage(reply, reply.pixels ? [reply.pixels] : []);
};
