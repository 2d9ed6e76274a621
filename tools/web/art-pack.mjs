// The code-drawn pictures a page ships instead of drawing: from the picture cache a native run
// wrote (engine/scene/ArtCache.cpp), the ones smoothed over several shades a texel: they cost most
// to draw (16 shades a texel), and their 4 MB of pixels compress to about 0.1 MB. The flat
// single-shade ones (the big popup cards, 19 MB) are drawn faster than a slow phone's page moves
// their bytes into the game's memory. Written under the version the browser build reads ("shipped").
//   node tools/web/art-pack.mjs CACHE-FILE OUTPUT
import fs from "node:fs";

const [input, output] = process.argv.slice(2);
const MAGIC = "tumbledew art 1\n";
const bytes = fs.readFileSync(input);
if (bytes.subarray(0, MAGIC.length).toString("latin1") !== MAGIC) throw new Error(`${input}: not a picture cache`);
let at = bytes.indexOf(0x0a, MAGIC.length) + 1;  // past the writer's version line
const kept = [Buffer.from(`${MAGIC}shipped\n`, "latin1")];
const seen = new Set();
let count = 0, pixels = 0;
while (at < bytes.length) {
  const start = at;
  const keyLength = bytes.readUInt32LE(at);
  const key = bytes.subarray(at + 4, at + 4 + keyLength).toString("utf8");
  at += 4 + keyLength;
  const width = bytes.readUInt32LE(at), height = bytes.readUInt32LE(at + 4);
  at += 8 + width * height * 4;
  if (at > bytes.length) throw new Error(`${input}: torn at '${key}'`);
  // The key: name|WxH|samples|hash.
  const samples = Number(key.split("|")[2]);
  if (!(samples >= 2) || seen.has(key)) continue;
  seen.add(key);
  kept.push(bytes.subarray(start, at));
  ++count;
  pixels += width * height;
}
fs.writeFileSync(output, Buffer.concat(kept));
console.log(`art-pack: ${count} pictures, ${(pixels * 4 / 1e6).toFixed(2)} MB of pixels`);
