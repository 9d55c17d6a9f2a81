// A program as a link. The fragment of the page's address carries it:
//   #v=1&name=NAME&prog=RECORDS[&tape=CELLS&head=N]
// RECORDS is the program's file (its 4-byte records, as Archivo, Salvar writes them) and CELLS
// the tape's 1000 cells, each compressed with raw DEFLATE and written in base64url; NAME is the
// name it goes by, N the head's cell. The tape comes only when it is not the blank tape of a
// start. Opened, the page starts with that program in the editor as unsaved changes, its files
// untouched; what the link holds is judged by the program's own loader, as a file would be.
import {kLargestProgram, programName} from './disk.js';
import {say, state} from './state.js';

const kLinkVersion = '1';
// The longest fragment a link of the largest program and a full tape can need, with room.
const kLongestLink = 32 * 1024;
const kTapeCells = 1000;
const kStartHead = 500;
const kLinkFolder = '/tmp/link';

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// Null for text that is not base64url.
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// At most `most` bytes of what `bytes` inflates to, and whether there was more; null when they are
// no raw DEFLATE data (cut short, or damaged). Never inflates more than it keeps.
async function inflate(bytes, most) {
  const reader =
      new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let length = 0;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      if (length > most) {
        reader.cancel().catch(() => {});
        break;
      }
    }
  } catch {
    return null;
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return {bytes: out.subarray(0, Math.min(length, most)), more: length > most};
}

// What the fragment `hash` hands over: {program (bytes, or null when it could not be read),
// name, tape, head, notes} for the page to put in place, or null when the fragment holds no link.
export async function readLink(hash) {
  if (!hash || hash.length < 2) return null;
  const params = new URLSearchParams(hash.slice(1));
  if (!params.has('prog')) return null;
  const link = {program: null, name: 'NoName', tape: null, head: kStartHead, notes: []};
  if (hash.length > kLongestLink || params.get('v') !== kLinkVersion) {
    link.notes.push(
        hash.length > kLongestLink ? 'the link is longer than any program needs' :
                                     'the link is of a kind this page does not read');
    if (hash.length > kLongestLink) link.program = new Uint8Array(kLargestProgram + 4);
    return link;
  }
  const packed = fromBase64Url(params.get('prog'));
  // One record more than the loader takes is enough for it to say the program is too large.
  const program = packed && await inflate(packed, kLargestProgram + 4);
  if (program) link.program = program.bytes;
  link.givenName = params.get('name') || '';
  if (params.has('tape')) {
    const packedTape = fromBase64Url(params.get('tape'));
    const tape = packedTape && await inflate(packedTape, kTapeCells);
    const head = Number(params.get('head'));
    if (tape && !tape.more && tape.bytes.length === kTapeCells && Number.isInteger(head) &&
        head >= 1 && head <= kTapeCells) {
      link.tape = tape.bytes;
      link.head = head;
    } else {
      link.notes.push('the tape in the link is damaged, so the tape starts blank');
    }
  }
  return link;
}

// Puts the link's files where the program opens them (outside the folder the browser keeps) and
// returns the arguments that tell it to. The name is one the File Name prompt takes, or NoName.
export function openLink(FS, link) {
  if (link.givenName) {
    const checked = programName(link.givenName + '.tur');
    if (checked.error)
      link.notes.push(checked.error);
    else
      link.name = link.givenName;
  }
  if (link.notes.length) say(`The link: ${link.notes.join('; ')}`);
  FS.mkdirTree(kLinkFolder);
  if (link.program) FS.writeFile(kLinkFolder + '/program', link.program);
  const args = ['--open', link.program ? kLinkFolder + '/program' : '', link.name];
  if (link.tape) {
    FS.writeFile(kLinkFolder + '/tape', link.tape);
    args.push(kLinkFolder + '/tape', String(link.head));
  }
  return args;
}

async function makeLink() {
  const at = state.program._orv_web_link_records();
  const records = state.program.HEAPU8.slice(at, at + state.program._orv_web_link_length());
  const tapeAt = state.program._orv_web_link_tape();
  const tape = state.program.HEAPU8.slice(tapeAt, tapeAt + kTapeCells);
  const head = state.program._orv_web_link_head();
  const name = state.program.UTF8ToString(state.program._orv_web_link_name());
  const params =
      new URLSearchParams({v: kLinkVersion, name, prog: toBase64Url(await deflate(records))});
  if (head !== kStartHead || tape.some((cell) => cell !== 32)) {
    params.set('tape', toBase64Url(await deflate(tape)));
    params.set('head', String(head));
  }
  const url = new URL(location.href);
  url.hash = params.toString();
  return url.href;
}

const linkButton = document.getElementById('link');
const linkOutput = document.getElementById('link-output');

// The Link button: the program and the tape as a link, copied where the browser allows it.
export function setUpLink() {
  linkButton.addEventListener('click', async () => {
    if (!state.running) return;
    const url = await makeLink();
    linkOutput.value = url;
    linkOutput.hidden = false;
    linkOutput.select();
    try {
      await navigator.clipboard.writeText(url);
      say('The link to this program is copied: whoever opens it gets the program and the tape');
    } catch {
      say('Here is the link to this program: copy it from the field');
    }
  });
}
