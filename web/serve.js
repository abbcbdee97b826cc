// Serves the browser build on loopback only: `node web/serve.js DIR [PORT]` (port 0: any free one). Prints
// the page's address once it listens. Files are sent gzip-compressed when the browser takes it, as a web
// server would; nothing but the files at the top of DIR is ever served.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

function start(root, port, onReady) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) {
      name += 'index.html';
    }
    const file = path.resolve(base, '.' + name);
    const type = types[path.extname(file)];
    // Only the page's own files, at the top of the folder: not the build's npm packages or CMake tree.
    if ((request.method !== 'GET' && request.method !== 'HEAD') || path.dirname(file) !== base || !type) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = {'Content-Type': type, 'Cache-Control': 'no-cache'};
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        bytes = zlib.gzipSync(bytes, {level: 6});
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = bytes.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : bytes);
    });
  });
  server.listen(port, '127.0.0.1', () => onReady(server, `http://127.0.0.1:${server.address().port}/`));
  return server;
}

module.exports = {start};

if (require.main === module) {
  const root = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve-web: no page in ${root} (build it with 'make web')`);
    process.exit(2);
  }
  start(root, port, (server, address) => console.log(`serve-web: Quarvel is at ${address} (Ctrl+C ends)`));
}
