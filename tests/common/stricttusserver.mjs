// A strict tus 1.0 server for the tests, written from the protocol (core,
// creation, creation-with-upload, creation-defer-length, termination) with Node's own modules and
// what the tus server of tools/tusserver shares only.
// Where a lenient server lets a mistake pass, it refuses: Tus-Resumable on
// every request but OPTIONS (412), the offset content type on every request
// that carries bytes (415), the exact offset on PATCH (409), a body that
// passes the upload's length (400), a PATCH of a complete upload (403). On
// completion it checks the stored file against the metadata's size,
// fingerprint and upload key, and answers a failed check with 422 and its
// reason, dropping the upload. Events go to the file in the same form as
// tools/tusserver's.
// The uploads are known in memory only: after a restart every earlier
// address is gone.
//
//   node stricttusserver.mjs --store DIR --events FILE [--port N]
//        [--gone-status N] [--drop-creation-answer NAME] [--max-size N]
//        [--hold-creations-while FILE] [--no-defer-length]
//        [--tls-cert FILE --tls-key FILE]
//
// --gone-status answers a HEAD or PATCH of an unknown upload with that status
// (404 by default); --drop-creation-answer closes the connection instead of
// answering the first creation of a file of that name, after the upload and
// any bytes that came with it are stored, as a lost answer does;
// --hold-creations-while keeps the answers to creations back while the file
// exists.
// --no-defer-length leaves creation-defer-length out of the extensions it
// lists and refuses a creation that defers the length, as a server without
// it does.
import { randomBytes } from 'node:crypto';
import { closeSync, existsSync, openSync, readFileSync, rmSync, writeSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';
import { checkCompleted, option, recorder, storeAndEvents } from '../../tools/tusserver/shared.mjs';

const { store, events } = storeAndEvents('stricttusserver');
const record = recorder(events);
const goneStatus = Number(option('gone-status', '404'));
let dropAnswerOf = option('drop-creation-answer', '');
const maxSize = Number(option('max-size', String(64 * 1024 * 1024 * 1024)));
const holdFile = option('hold-creations-while', '');
// The first creation is answered 503 with this Retry-After, as a busy server would.
let busyRetryAfter = option('busy-first-creation', '');
const canDeferLength = !process.argv.includes('--no-defer-length');
const extensions = ['creation', 'creation-with-upload', ...(canDeferLength ? ['creation-defer-length'] : []), 'termination'];
const offsetType = 'application/offset+octet-stream';

// "key base64,key base64" with keys of printable ASCII without spaces or commas.
function parseMetadata(header) {
  const metadata = {};
  if (header === undefined || header === '') return metadata;
  for (const pair of header.split(',')) {
    const match = /^([!-+\--~]+)(?: ([A-Za-z0-9+/]*={0,2}))?$/.exec(pair.trim());
    if (!match || match[1] in metadata) return null;
    const value = match[2] ?? '';
    if (value.length % 4 !== 0) return null;
    metadata[match[1]] = Buffer.from(value, 'base64').toString('utf8');
  }
  return metadata;
}

function integer(text) {
  return /^[0-9]{1,15}$/.test(text ?? '') ? Number(text) : -1;
}

const uploads = new Map(); // id -> { length, offset, metadata, file }

function answer(res, status, headers = {}, body = '') {
  res.writeHead(status, { 'Tus-Resumable': '1.0.0', ...headers });
  res.end(body);
}

// The body of a request, appended to the upload's file from its offset;
// done(error) after the last byte or when the client went away.
function receive(req, upload, limit, done) {
  const fd = openSync(upload.file, 'r+');
  let open = true;
  let taken = 0;
  let failed = false;
  req.on('data', (chunk) => {
    if (failed) return;
    if (taken + chunk.length > limit) {
      failed = true;
      return;
    }
    writeSync(fd, chunk, 0, chunk.length, upload.offset);
    upload.offset += chunk.length;
    taken += chunk.length;
  });
  const finish = (error) => {
    if (!open) return;
    open = false;
    closeSync(fd);
    done(error || failed);
  };
  req.on('end', () => finish(false));
  req.on('close', () => finish(!req.complete));
}

// A failed check drops the upload: a later HEAD finds nothing, so a client
// that lost this answer sends the file again rather than taking it for done.
function complete(id, upload) {
  const { size, reasons } = checkCompleted(upload.file, upload.metadata);
  record({
    event: 'complete', id, path: upload.file, file_idx: upload.metadata.file_idx ?? '',
    filename: upload.metadata.filename ?? '', size, ok: reasons.length === 0, reason: reasons.join('; '),
  });
  if (reasons.length === 0) return '';
  uploads.delete(id);
  return `completion check failed: ${reasons.join('; ')}`;
}

function create(req, res) {
  if (busyRetryAfter) {
    record({ event: 'busy', retryAfter: busyRetryAfter });
    const headers = { 'Retry-After': busyRetryAfter };
    busyRetryAfter = '';
    return answer(res, 503, headers, 'busy\n');
  }
  const deferred = req.headers['upload-defer-length'] === '1';
  if (deferred && !canDeferLength) return answer(res, 400, {}, 'creation-defer-length is not supported\n');
  const length = deferred ? -1 : integer(req.headers['upload-length']);
  const metadata = parseMetadata(req.headers['upload-metadata']);
  const bodyLength = integer(req.headers['content-length'] ?? '0');
  if (deferred && req.headers['upload-length'] !== undefined) return answer(res, 400, {}, 'Upload-Length and Upload-Defer-Length together\n');
  if (length < 0 && !deferred) return answer(res, 400, {}, 'Upload-Length or Upload-Defer-Length: 1 required\n');
  if (deferred && bodyLength > 0) return answer(res, 400, {}, 'no body before the length is declared\n');
  if (length > maxSize) return answer(res, 413, {}, 'upload too large\n');
  if (metadata === null) return answer(res, 400, {}, 'malformed Upload-Metadata\n');
  if (bodyLength > 0 && req.headers['content-type'] !== offsetType) return answer(res, 415, {}, 'Content-Type must be application/offset+octet-stream\n');
  if (!deferred && bodyLength > length) return answer(res, 400, {}, 'body longer than Upload-Length\n');
  const id = randomBytes(12).toString('hex');
  const upload = { length, offset: 0, metadata, file: path.join(store, id) };
  closeSync(openSync(upload.file, 'w'));
  uploads.set(id, upload);
  record({ event: 'created', id, filename: metadata.filename ?? '', length, body: bodyLength });
  const reply = (failure) => {
    if (holdFile && existsSync(holdFile)) return setTimeout(() => reply(failure), 20);
    const headers = { Location: `/files/${id}` };
    if (bodyLength > 0) headers['Upload-Offset'] = String(upload.offset);
    if (dropAnswerOf && metadata.filename === dropAnswerOf) {
      dropAnswerOf = '';
      record({ event: 'dropped', id });
      req.socket.destroy();
      return;
    }
    if (failure) return answer(res, 422, {}, failure + '\n');
    answer(res, 201, headers);
  };
  const finishIfComplete = () => (upload.offset === upload.length ? complete(id, upload) : '');
  if (bodyLength === 0) return reply(finishIfComplete());
  receive(req, upload, length, (error) => {
    if (!error) reply(finishIfComplete());
  });
}

function patch(req, res, id, upload) {
  if (req.headers['content-type'] !== offsetType) return answer(res, 415, {}, 'Content-Type must be application/offset+octet-stream\n');
  const offset = integer(req.headers['upload-offset']);
  if (offset < 0) return answer(res, 400, {}, 'Upload-Offset required\n');
  if (offset !== upload.offset) return answer(res, 409, {}, `offset ${offset} != ${upload.offset}\n`);
  // A deferred length is declared by the first PATCH that carries it, once.
  const declared = req.headers['upload-length'];
  if (declared !== undefined) {
    const length = integer(declared);
    if (upload.length >= 0 || length < upload.offset || length > maxSize) return answer(res, 400, {}, 'Upload-Length not expected or out of range\n');
    upload.length = length;
  } else if (upload.length < 0) {
    return answer(res, 400, {}, 'Upload-Length required on a PATCH of deferred length\n');
  } else if (upload.offset === upload.length) {
    return answer(res, 403, {}, 'upload already complete\n');
  }
  receive(req, upload, upload.length - upload.offset, (error) => {
    if (error) {
      if (!res.headersSent) answer(res, 400, {}, 'body longer than the rest of the upload\n');
      return;
    }
    const failure = upload.offset === upload.length ? complete(id, upload) : '';
    if (failure) return answer(res, 422, {}, failure + '\n');
    answer(res, 204, { 'Upload-Offset': String(upload.offset) });
  });
}

function handle(req, res) {
  record({
    event: 'request', method: req.method, url: req.url, offset: req.headers['upload-offset'] ?? '',
    tusResumable: req.headers['tus-resumable'] ?? '',
  });
  if (req.method === 'OPTIONS') {
    return answer(res, 204, {
      'Tus-Version': '1.0.0', 'Tus-Extension': extensions.join(','),
      'Tus-Max-Size': String(maxSize),
    });
  }
  if (req.headers['tus-resumable'] !== '1.0.0') return answer(res, 412, { 'Tus-Version': '1.0.0' }, 'Tus-Resumable 1.0.0 required\n');
  if (req.url === '/files' || req.url === '/files/') {
    return req.method === 'POST' ? create(req, res) : answer(res, 405, { Allow: 'POST, OPTIONS' });
  }
  const match = /^\/files\/([0-9a-f]{24})$/.exec(req.url);
  const upload = match ? uploads.get(match[1]) : undefined;
  if (!upload) return answer(res, goneStatus, {}, 'no such upload\n');
  const id = match[1];
  switch (req.method) {
  case 'HEAD':
    return answer(res, 200, {
      'Upload-Offset': String(upload.offset), 'Cache-Control': 'no-store',
      ...(upload.length < 0 ? { 'Upload-Defer-Length': '1' } : { 'Upload-Length': String(upload.length) }),
    });
  case 'PATCH':
    return patch(req, res, id, upload);
  case 'DELETE':
    uploads.delete(id);
    rmSync(upload.file, { force: true });
    record({ event: 'terminated', id });
    return answer(res, 204);
  default:
    return answer(res, 405, { Allow: 'HEAD, PATCH, DELETE, OPTIONS' });
  }
}

const tlsCert = option('tls-cert');
const server = tlsCert
  ? https.createServer({ cert: readFileSync(tlsCert), key: readFileSync(option('tls-key')) }, handle)
  : http.createServer(handle);
let connections = 0;
server.on(tlsCert ? 'secureConnection' : 'connection', (socket) => {
  const id = ++connections;
  record({ event: 'open', id });
  socket.on('close', () => record({ event: 'connection', id, bytesRead: socket.bytesRead }));
});
server.listen(Number(option('port', '0')), '127.0.0.1', () => {
  const { port } = server.address();
  console.log(`stricttusserver: ${tlsCert ? 'https' : 'http'}://127.0.0.1:${port}/files/`);
});
const stop = () => server.close(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
