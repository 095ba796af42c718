// The WebAssembly core reads every number of a scene as the native build does: the bits that
// scene_numbers.js (the core built for Node.js) prints against the native `qzl dump` of the
// same files. Usage: node numbers.js QZL SCENE_NUMBERS FILE...
'use strict';
const {execFileSync} = require('child_process');

const [qzl, sceneNumbers, ...files] = process.argv.slice(2);
const bitsOf = (value) => {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value === null ? NaN : value);
    return view.getBigUint64(0).toString(16).padStart(16, '0');
};
let failures = 0;
for (const file of files) {
    const dump = JSON.parse(execFileSync(qzl, ['dump', file], {maxBuffer: 1 << 30}).toString());
    const expected = [dump.viewDistance, dump.perspective, dump.shadeReference];
    for (const [, x, y, z, radius] of dump.points) expected.push(x, y, z, radius);
    const lines = // Node's own fetch would make this Emscripten load the module by URL.
    execFileSync('node', ['--no-experimental-fetch', sceneNumbers, file], {maxBuffer: 1 << 30})
        .toString().trim().split('\n');
    const [outcome, count] = lines.shift().split(' ');
    let differing = 0;
    expected.forEach((value, i) => {
        if (bitsOf(value) !== lines[i] && differing++ < 3)
            console.log(`  value ${i}: native ${value} (${bitsOf(value)}), ` +
                `WebAssembly ${lines[i]}`);
    });
    const ok = outcome === (dump.failed ? 'failed' : 'loaded') &&
        Number(count) === dump.pointCount && lines.length === expected.length && differing === 0;
    console.log(`${ok ? 'ok  ' : 'FAIL'} numbers of ${file}: ` +
        `${expected.length} values, ${differing} differ`);
    if (!ok) failures++;
}
process.exit(failures ? 1 : 0);
