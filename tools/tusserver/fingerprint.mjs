// How the tus servers of the tests check a completed upload.
import { createHash } from 'node:crypto';
import { closeSync, fstatSync, openSync, readSync } from 'node:fs';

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
