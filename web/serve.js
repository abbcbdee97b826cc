// Serves the browser build on loopback only, and carries the page's commands to the command server, so that
// the page and its server share one origin and need no CORS:
//   node web/serve.js DIR [PORT] [--server HOST] [--server-ports AD,USER]
// (port 0: any free one; the server's host and ports default to the game's own, 127.0.0.1 and 2005,2007).
// Prints the page's address once it listens. Files are sent gzip-compressed when the browser takes it, as a
// web server would; nothing but the files at the top of DIR is ever served. A POST to /ad, /rate or
// /share goes to the server's ad port, to /user, /note or /daily to its user port, bounded both ways; when
// the server does not answer, the page's connection is cut as the server's own would be, so the game
// queues and backs off as on a phone without signal. Bodies are never logged: they carry the account id.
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

// Which of the server's ports serves each command's path.
const commandPorts = {
  '/ad': 'ad',
  '/rate': 'ad',
  '/share': 'ad',
  '/user': 'user',
  '/note': 'user',
  '/daily': 'user',
};
// A request of the game is a few hundred bytes, a reply at most the game's own limit (1 MiB).
const MAX_REQUEST = 64 * 1024;
const MAX_REPLY = 1 << 20;
// Longer than the server's own deadline for a request, shorter than the game's transfer time-out.
const UPSTREAM_TIMEOUT_MS = 30 * 1000;
const DEFAULT_UPSTREAM = {host: '127.0.0.1', ad: 2005, user: 2007};

// Reads a body of at most `limit` bytes; `done(null)` when it is longer (the rest is not read).
function readBounded(stream, limit, done) {
  const parts = [];
  let size = 0;
  let over = false;
  stream.on('data', (piece) => {
    if (over) {
      return;
    }
    size += piece.length;
    if (size > limit) {
      over = true;
      done(null);
      return;
    }
    parts.push(piece);
  });
  stream.on('end', () => {
    if (!over) {
      done(Buffer.concat(parts));
    }
  });
}

// Says once when the server stops answering and once when it answers again, not at every retry.
function upstreamLog(upstream, log) {
  let down = false;
  return {
    failed(error) {
      if (!down) {
        down = true;
        log(`serve-web: the command server at ${upstream.host} (ad ${upstream.ad}, user ${upstream.user}) ` +
            `does not answer (${error.code || error.message}); the page's commands wait and try again`);
      }
    },
    answered() {
      if (down) {
        down = false;
        log('serve-web: the command server answers again');
      }
    },
  };
}

function proxy(request, response, name, upstream, state) {
  if (request.method !== 'POST') {
    response.writeHead(405, {'Allow': 'POST'}).end();
    return;
  }
  // The page's connection is cut, not answered: to the game it is a server that could not be reached.
  const cut = () => request.socket.destroy();
  if (!upstream) {
    request.resume();
    request.on('end', cut);
    return;
  }
  readBounded(request, MAX_REQUEST, (body) => {
    if (body === null) {
      response.writeHead(413, {'Connection': 'close'}).end();
      request.socket.destroy();
      return;
    }
    const out = http.request({
      host: upstream.host,
      port: upstream[commandPorts[name]],
      method: 'POST',
      path: name,
      // Neither the page's origin nor its cookies: the server sees what the desktop game sends.
      headers: {
        'Content-Type': request.headers['content-type'] || 'application/x-www-form-urlencoded',
        'Content-Length': body.length,
      },
      timeout: UPSTREAM_TIMEOUT_MS,
    });
    out.on('timeout', () => out.destroy(new Error('no answer within 30 s')));
    out.on('error', (error) => {
      state.failed(error);
      cut();
    });
    out.on('response', (reply) => {
      readBounded(reply, MAX_REPLY, (bytes) => {
        if (bytes === null) {
          reply.destroy();
          cut();
          return;
        }
        state.answered();
        response.writeHead(reply.statusCode, {
          'Content-Type': reply.headers['content-type'] || 'text/plain',
          'Content-Length': bytes.length,
          'Cache-Control': 'no-store',
        });
        response.end(bytes);
      });
    });
    out.end(body);
  });
}

// `options.upstream`: {host, ad, user} of the command server; null for none (the commands' connections are
// cut, as by a server that is down); left out, the game's own default.
// `options.log`: where the proxy's lines go (console.log unless given).
function start(root, port, onReady, options = {}) {
  const base = fs.realpathSync(root);
  const upstream = options.upstream === undefined ? DEFAULT_UPSTREAM : options.upstream;
  const state = upstreamLog(upstream || DEFAULT_UPSTREAM, options.log || console.log);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (Object.prototype.hasOwnProperty.call(commandPorts, name)) {
      proxy(request, response, name, upstream, state);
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

// "AD,USER", each 1 to 65535, else null.
function parsePorts(text) {
  const m = /^(\d{1,5}),(\d{1,5})$/.exec(text || '');
  const ad = m ? Number(m[1]) : 0;
  const user = m ? Number(m[2]) : 0;
  return ad >= 1 && ad <= 65535 && user >= 1 && user <= 65535 ? {ad, user} : null;
}

module.exports = {start, parsePorts};

if (require.main === module) {
  const words = process.argv.slice(2);
  const positional = [];
  const upstream = Object.assign({}, DEFAULT_UPSTREAM);
  const usage = (why) => {
    console.error(`serve-web: ${why}\nusage: node web/serve.js DIR [PORT] [--server HOST] ` +
                  '[--server-ports AD,USER]');
    process.exit(2);
  };
  for (let i = 0; i < words.length; ++i) {
    const [flag, inline] = words[i].split(/=(.*)/s);
    const value = () => (inline !== undefined ? inline : words[++i]);
    if (flag === '--server') {
      upstream.host = value();
      if (!/^([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])$/.test(upstream.host || '')) {
        usage(`--server takes a host name or address: ${upstream.host}`);
      }
      upstream.host = upstream.host.replace(/^\[(.*)\]$/, '$1');
    } else if (flag === '--server-ports') {
      const ports = parsePorts(value());
      if (!ports) {
        usage('--server-ports takes two ports from 1 to 65535, AD,USER');
      }
      Object.assign(upstream, ports);
    } else if (flag.startsWith('--')) {
      usage(`unknown option ${flag}`);
    } else {
      positional.push(words[i]);
    }
  }
  const root = positional[0] || 'build-web';
  const port = Number(positional[1] || 8080);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    usage(`not a port: ${positional[1]}`);
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve-web: no page in ${root} (build it with 'make web')`);
    process.exit(2);
  }
  start(root, port, (server, address) => {
    console.log(`serve-web: Quarvel is at ${address} (Ctrl+C ends)`);
    console.log(`serve-web: its commands go to the command server at ${upstream.host} ` +
                `(ad ${upstream.ad}, user ${upstream.user})`);
  }, {upstream});
}
