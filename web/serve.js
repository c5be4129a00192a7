// Serves the built page (build-web/page) on 127.0.0.1, nothing else.
//
//   node web/serve.js DIR [PORT]   PORT 0 or none: one the system picks
//
// Prints the page's address once it listens. Also used by the page's tests,
// which serve it from inside their own process through serve().
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { promisify } = require('util');
const zlib = require('zlib');

// Each type served, and whether it is sent compressed to a browser that
// takes it so (a PNG is compressed already).
const types = {
  '.html': ['text/html; charset=utf-8', true],
  '.js': ['text/javascript; charset=utf-8', true],
  // Compiled while it streams in only when served as such.
  '.wasm': ['application/wasm', true],
  '.webmanifest': ['application/manifest+json', true],
  '.png': ['image/png', false],
};

// Brotli at a quality that takes milliseconds for the largest file (the
// best takes most of a second and saves a tenth more), else gzip.
const encoders = {
  br: promisify(zlib.brotliCompress),
  gzip: promisify(zlib.gzip),
};
const brotliOptions = { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } };

// The encoding the request's Accept-Encoding takes first of ours, if any:
// a coding it names with a weight above 0, or * for those it does not name.
function encodingFor(req) {
  const weights = new Map();
  for (const part of String(req.headers['accept-encoding'] || '').split(',')) {
    const [coding, ...params] = part.split(';').map((p) => p.trim().toLowerCase());
    const q = params.map((p) => /^q=([01](\.\d{0,3})?)$/.exec(p)).find(Boolean);
    if (coding) weights.set(coding, q ? Number(q[1]) : 1);
  }
  return Object.keys(encoders).find((coding) => (weights.get(coding) ?? weights.get('*') ?? 0) > 0);
}

// Not following a link, and not waiting on a pipe someone left there: what
// is served is a plain file that lies in the folder itself.
const openFlags = fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK;

// The file a request names, or the status that refuses it.
function fileFor(root, req) {
  if (req.method !== 'GET' && req.method !== 'HEAD') return { status: 405 };
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    return { status: 400 }; // bad percent-encoding
  }
  // The system's calls take no NUL in a name; Node throws rather than fail them.
  if (name.includes('\0')) return { status: 400 };
  const file = path.join(root, name === '/' ? 'index.html' : name);
  const type = types[path.extname(file)];
  // Only the page's own files: no listing, nothing outside or below it.
  if (!type || path.dirname(file) !== root) return { status: 404 };
  return { file, type: type[0], compressible: type[1] };
}

async function answer(root, req, res) {
  const { status, file, type, compressible } = fileFor(root, req);
  if (status) {
    res.writeHead(status, status === 405 ? { Allow: 'GET, HEAD' } : {}).end();
    return;
  }
  let data;
  let handle;
  try {
    handle = await fs.promises.open(file, openFlags);
    if (!(await handle.stat()).isFile()) throw new Error('not a plain file');
    data = await handle.readFile();
  } catch {
    res.writeHead(404).end();
    return;
  } finally {
    await handle?.close();
  }
  const headers = { 'Content-Type': type };
  if (compressible) {
    const encoding = encodingFor(req);
    if (encoding) {
      data = await encoders[encoding](data, encoding === 'br' ? brotliOptions : {});
      headers['Content-Encoding'] = encoding;
    }
    headers.Vary = 'Accept-Encoding';
  }
  // Asked again of the server at every use, so that a page built anew is
  // what the next load shows; unlike no-store, this leaves the page free to
  // be kept whole for the browser's back and forward buttons.
  headers['Cache-Control'] = 'no-cache';
  headers['Content-Length'] = data.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : data);
}

// Rejects when DIR is not a folder, rather than answer 404 to everything.
async function serve(dir, port) {
  const root = path.resolve(dir);
  let stat;
  try {
    stat = await fs.promises.stat(root);
  } catch (err) {
    throw new Error(`${dir}: ${err.code === 'ENOENT' ? 'no such folder' : err.message}`);
  }
  if (!stat.isDirectory()) throw new Error(`${dir}: not a folder`);
  const server = http.createServer((req, res) => {
    // Whatever a request does, the server goes on serving the next one.
    answer(root, req, res).catch(() => {
      if (!res.headersSent) res.writeHead(500);
      res.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port || 0, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const [dir, port, ...rest] = process.argv.slice(2);
  if (!dir || rest.length || (port !== undefined && !(/^\d{1,5}$/.test(port) && Number(port) <= 65535))) {
    console.error('usage: node serve.js DIR [PORT]   (PORT from 0 to 65535; 0 or none: any free one)');
    process.exit(2);
  }
  serve(dir, Number(port || 0)).then((server) => {
    console.log(`Serving the demo at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops it)`);
  }, (err) => {
    console.error(`serve.js: ${err.message}`);
    process.exit(1);
  });
}
