// Reads an 8-bit RGB or RGBA PNG without interlacing (what `qzl render` writes) into RGBA
// bytes.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

function paeth(a, b, c) {
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function readPng(path) {
    const data = fs.readFileSync(path);
    let at = 8, width = 0, height = 0, channels = 0;
    const idat = [];
    while (at < data.length) {
        const length = data.readUInt32BE(at), type = data.toString('latin1', at + 4, at + 8);
        const body = data.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
                throw new Error(`${path}: not an 8-bit RGB(A) PNG without interlacing`);
            channels = body[9] === 2 ? 3 : 4;
        } else if (type === 'IDAT') {
            idat.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels, rgba = Buffer.alloc(width * height * 4);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? line[i - channels] : 0, up = previous[i];
            const corner = i >= channels ? previous[i - channels] : 0;
            const add = [0, left, up, (left + up) >> 1, paeth(left, up, corner)][filter];
            line[i] = (line[i] + add) & 255;
        }
        for (let x = 0; x < width; ++x) {
            const o = (y * width + x) * 4;
            rgba[o] = line[x * channels];
            rgba[o + 1] = line[x * channels + 1];
            rgba[o + 2] = line[x * channels + 2];
            rgba[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
        }
        previous = line;
    }
    return {width, height, rgba};
}

module.exports = {readPng};
