// What the tus servers of the tests share: their options, their record of
// events and the check of a completed upload.
import { createHash } from 'node:crypto';
import { appendFileSync, closeSync, fstatSync, mkdirSync, openSync, readSync } from 'node:fs';

export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

// The store folder (made when missing) and the events file of the command
// line, both required; the program ends when one is missing.
export function storeAndEvents(program) {
  const store = option('store');
  const events = option('events');
  if (!store || !events) {
    console.error(`${program}: --store DIR and --events FILE are required`);
    process.exit(2);
  }
  mkdirSync(store, { recursive: true });
  return { store, events };
}

// Appends one event, a JSON object a line with its time, to the events file.
export function recorder(events) {
  return (event) => appendFileSync(events, JSON.stringify({ time: new Date().toISOString(), ...event }) + '\n');
}

// The site's fingerprint: MD5 over the first 103 blocks of 10240 bytes and,
// for files of 1058817 bytes or more, the last block again.
export function fingerprint(file) {
  const block = 10240;
  const head = 103 * block;
  const fd = openSync(file, 'r');
  try {
    const size = fstatSync(fd).size;
    const md5 = createHash('md5');
    const buffer = Buffer.alloc(head);
    const got = readSync(fd, buffer, 0, Math.min(head, size), 0);
    md5.update(buffer.subarray(0, got));
    if (got === head && size >= 1058817) {
      const tail = Buffer.alloc(block);
      md5.update(tail.subarray(0, readSync(fd, tail, 0, block, size - block)));
    }
    return { size, fingerprint: md5.digest('hex') };
  } finally {
    closeSync(fd);
  }
}

// The stored file against its upload's metadata: its size and the reasons
// it fails the check, none when it passes.
export function checkCompleted(file, metadata) {
  const found = fingerprint(file);
  const reasons = [];
  if (String(found.size) !== (metadata.filesize ?? '')) reasons.push(`size ${found.size} != ${metadata.filesize}`);
  if (found.fingerprint !== (metadata.fingerprint ?? '')) reasons.push(`fingerprint ${found.fingerprint} != ${metadata.fingerprint}`);
  if (!metadata.upload_key) reasons.push('no upload key');
  return { size: found.size, reasons };
}
