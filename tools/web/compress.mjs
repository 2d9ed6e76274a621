// Writes NAME.gz and NAME.br beside each file named on standard input (one path a line, relative
// to the folder given), for a host that serves them as they are asked for (Content-Encoding).
import fs from "node:fs";
import zlib from "node:zlib";

const dir = process.argv[2];
const files = fs.readFileSync(0, "utf8").split("\n").filter(Boolean);
for (const f of files) {
  const body = fs.readFileSync(`${dir}/${f}`);
  fs.writeFileSync(`${dir}/${f}.gz`, zlib.gzipSync(body, { level: 9 }));
  fs.writeFileSync(`${dir}/${f}.br`, zlib.brotliCompressSync(body, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } }));
}
