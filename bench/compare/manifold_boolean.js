// Times the booleans of the mesh library published on npm as manifold-3d on
// two closed meshes read from OFF files, for compare_poly_peer.
//
//   node manifold_boolean.js first.off second.off op rounds
//
// op: 0 union, 1 intersection, 2 difference (first minus second). The
// library is loaded from the node_modules folder that GK_MANIFOLD_MODULES
// names (it is an ES module, which no search path of require() finds). Prints
// one line:
//   <median ms> <triangles out> <closed 1|0> <volume>
// The two operands are built before the clock starts; the clock stops once
// the result is evaluated (the library's booleans are lazy until asked).
'use strict';
const fs = require('fs');
const path = require('path');
const url = require('url');

function readOff(path) {
  const words = fs.readFileSync(path, 'latin1').split(/\s+/).filter((w) => w.length);
  let at = 0;
  if (words[at] !== 'OFF') throw new Error(path + ': not an OFF file');
  ++at;
  const nv = parseInt(words[at++], 10), nf = parseInt(words[at++], 10);
  ++at; // edge count
  const points = new Float32Array(3 * nv);
  for (let i = 0; i < 3 * nv; ++i) points[i] = parseFloat(words[at++]);
  const triangles = new Uint32Array(3 * nf);
  for (let f = 0; f < nf; ++f) {
    if (words[at++] !== '3') throw new Error(path + ': only triangles are read');
    for (let k = 0; k < 3; ++k) triangles[3 * f + k] = parseInt(words[at++], 10);
  }
  return {points, triangles};
}

// Every directed edge used once and its reverse once.
function closedMesh(mesh) {
  const tv = mesh.triVerts, n = mesh.vertProperties.length / mesh.numProp;
  if (!tv.length) return false;
  const uses = new Map();
  for (let f = 0; f < tv.length; f += 3)
    for (let k = 0; k < 3; ++k) {
      const a = tv[f + k], b = tv[f + (k + 1) % 3];
      if (a === b) return false;
      const key = a * n + b;
      uses.set(key, (uses.get(key) || 0) + 1);
    }
  for (const [key, count] of uses) {
    const a = Math.floor(key / n), b = key - a * n;
    if (count !== 1 || uses.get(b * n + a) !== 1) return false;
  }
  return true;
}

async function main() {
  const [firstPath, secondPath, opText, roundsText] = process.argv.slice(2);
  const op = parseInt(opText, 10), rounds = Math.max(1, parseInt(roundsText || '1', 10));
  const modules = process.env.GK_MANIFOLD_MODULES || '';
  const entry = url.pathToFileURL(path.join(modules, 'manifold-3d', 'manifold.js')).href;
  const wasm = await (await import(entry)).default();
  wasm.setup();
  const {Manifold, Mesh} = wasm;
  const load = (m) => new Manifold(new Mesh({numProp: 3, vertProperties: m.points, triVerts: m.triangles}));
  const first = readOff(firstPath), second = readOff(secondPath);
  const times = [];
  let triangles = 0, closed = 0, volume = 0;
  for (let r = 0; r < rounds; ++r) {
    const a = load(first), b = load(second);
    const t0 = process.hrtime.bigint();
    const out = op === 0 ? a.add(b) : op === 1 ? a.intersect(b) : a.subtract(b);
    triangles = out.numTri();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    closed = out.status() === 'NoError' && closedMesh(out.getMesh()) ? 1 : 0;
    volume = out.volume();
    out.delete();
    a.delete();
    b.delete();
  }
  times.sort((x, y) => x - y);
  process.stdout.write(`${times[times.length >> 1].toFixed(2)} ${triangles} ${closed} ${volume.toPrecision(10)}\n`);
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
