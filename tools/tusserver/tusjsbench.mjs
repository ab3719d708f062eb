// The benchmark's reference client: uploads the files named on the command
// line with tus-js-client, one after another, and prints the milliseconds it took.
//   node tusjsbench.mjs ENDPOINT FILE...
import * as tus from 'tus-js-client';
import { createReadStream, statSync } from 'node:fs';
import { basename } from 'node:path';
import { fingerprint } from './shared.mjs';

const [endpoint, ...files] = process.argv.slice(2);

function upload(path) {
  return new Promise((resolve, reject) => {
    const size = statSync(path).size;
    const job = new tus.Upload(createReadStream(path), {
      endpoint,
      uploadSize: size,
      // What the server checks on completion, as the agent sends it.
      metadata: {
        filename: basename(path), filesize: String(size), fingerprint: fingerprint(path).fingerprint,
        upload_key: 'bench',
      },
      retryDelays: [0, 1000, 3000],
      onError: reject,
      onSuccess: resolve,
    });
    job.start();
  });
}

const started = performance.now();
for (const file of files) await upload(file);
console.log(`tusjsbench: ${Math.round(performance.now() - started)} ms`);
