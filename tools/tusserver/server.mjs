// The tus server that the tests, the benchmark and the run command upload to:
// @tus/server with @tus/file-store on a loopback port. On completion it checks
// the stored file against the size and fingerprint of its metadata and appends
// the result, one JSON object a line, to the events file, together with every
// request and the bytes read on every connection; a failed check is answered
// with 422 and its reason, and the upload is dropped.
//
//   node server.mjs --store DIR --events FILE [--port N] [--port-file FILE]
//                   [--refuse-name TEXT] [--hold-creations-while FILE]
//
// --hold-creations-while keeps each creation waiting while the file exists,
// so a test can act between a client's request and the answer.
import { Server } from '@tus/server';
import { FileStore } from '@tus/file-store';
import { existsSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { checkCompleted, option, recorder, storeAndEvents } from './shared.mjs';

const { store, events } = storeAndEvents('tusserver');
const record = recorder(events);
const refuseName = option('refuse-name', '');
const holdFile = option('hold-creations-while', '');

// Each finished upload leaves a mark beside it, so a finish is recorded once
// across restarts of this server.
const finishedMark = (id) => path.join(store, `${id}.finished`);

async function finish(upload) {
  if (existsSync(finishedMark(upload.id))) return [];
  const stored = path.join(store, upload.id);
  const meta = upload.metadata ?? {};
  const { size, reasons } = checkCompleted(stored, meta);
  record({
    event: 'complete', id: upload.id, path: stored, file_idx: meta.file_idx ?? '',
    filename: meta.filename ?? '', size, ok: reasons.length === 0, reason: reasons.join('; '),
  });
  if (reasons.length === 0) {
    writeFileSync(finishedMark(upload.id), '');
    return reasons;
  }
  // The upload is dropped: a client that lost this answer finds nothing
  // with HEAD and sends the file again, rather than taking it for done.
  await tus.datastore.remove(upload.id);
  return reasons;
}

// @tus/server finishes an upload only within the request that completes it:
// a client gone during that request (killed while its deferred length's
// PATCH is handled) leaves the upload complete and never finished. As a
// site's server must, this one finishes it when the client next asks.
async function finishLeftUpload(req) {
  const id = path.basename(new URL(req.url, 'http://host').pathname);
  if (req.method !== 'HEAD' || !id || id === 'files') return;
  try {
    const upload = await tus.datastore.getUpload(id);
    if (upload.size !== undefined && upload.offset === upload.size) await finish(upload);
  } catch {
    // Not an upload of this store: tus answers the HEAD itself.
  }
}

const tus = new Server({
  path: '/files',
  datastore: new FileStore({ directory: store }),
  async onUploadCreate(req, upload) {
    while (holdFile && existsSync(holdFile)) await new Promise((resolve) => setTimeout(resolve, 20));
    const name = upload.metadata?.filename ?? '';
    if (refuseName && name.includes(refuseName)) {
      record({ event: 'refused', filename: name, file_idx: upload.metadata?.file_idx ?? '' });
      throw { status_code: 403, body: 'upload refused\n' };
    }
    return {};
  },
  async onUploadFinish(req, upload) {
    const reasons = await finish(upload);
    if (reasons.length === 0) return {};
    throw { status_code: 422, body: `completion check failed: ${reasons.join('; ')}\n` };
  },
});

const server = http.createServer(async (req, res) => {
  record({ event: 'request', method: req.method, url: req.url, offset: req.headers['upload-offset'] ?? '' });
  await finishLeftUpload(req);
  tus.handle(req, res);
});
// Each connection is numbered, so that a reader of the events can tell the
// closes of connections it saw opening from those of earlier ones.
let connections = 0;
server.on('connection', (socket) => {
  const id = ++connections;
  record({ event: 'open', id });
  socket.on('close', () => record({ event: 'connection', id, bytesRead: socket.bytesRead }));
});
server.listen(Number(option('port', '0')), '127.0.0.1', () => {
  const { port } = server.address();
  const portFile = option('port-file');
  if (portFile) writeFileSync(portFile, `${port}\n`);
  console.log(`tusserver: http://127.0.0.1:${port}/files/`);
});
const stop = () => server.close(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
