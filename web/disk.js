// Upload and download: files from the user's disk into the program's folder, and the folder's files
// back to the disk, renamed or deleted.
import {folderFiles, kHome, kLeftover, persist} from './files.js';
import {say, screen, screenElement, state} from './state.js';

// The largest program file is 2999 records of 4 bytes. An upload a little larger still goes in, so
// that the loader refuses it with its own message, as the terminal version does; anything far
// larger is refused at once.
export const kLargestProgram = 2999 * 4;
const kLargestUpload = 16 * 1024;
// The file-name prompt takes names of up to 20 characters.
const kLongestName = 20;

const uploadButton = document.getElementById('upload');
const uploadInput = document.getElementById('upload-file');
const downloadButton = document.getElementById('download');
const downloadList = document.getElementById('download-list');

// The name as the program's file-name prompt can take it: NAME.tur, at most 20 characters before
// the extension, no folder, each character one the prompt types (the program's own test, on the
// character's code page 437 byte).
export function programName(name) {
  const m = /^(.+)\.tur$/i.exec(name.normalize('NFC'));
  if (!m || m[1].includes('/')) {
    return {error: `"${name}" is not a program file: its name must end in .tur`};
  }
  const glyphs = screen.glyphs || [];
  const typable = (ch) => {
    const byte = glyphs.indexOf(ch);
    return byte >= 0 && state.program._orv_web_field_takes(byte) !== 0;
  };
  const refused = [...m[1]].filter((ch) => !typable(ch));
  if (refused.length) {
    return {
      error: `"${name}" has ${[...new Set(refused)].map((ch) => `"${ch}"`).join(', ')}, ` +
          'which the File Name prompt cannot type: rename the file first'
    };
  }
  if ([...m[1]].length > kLongestName) {
    return {
      error: `"${name}" has a name longer than the ${kLongestName} characters the ` +
          'File Name prompt takes: rename it first'
    };
  }
  return {name: m[1] + '.tur'};
}

// Puts `data` into the folder under `name` and keeps it; on a refusal the folder is as it was.
async function putFile(name, data) {
  const FS = state.program.FS;
  const path = kHome + '/' + name;
  const before = FS.analyzePath(path).exists ? FS.readFile(path) : null;
  FS.writeFile(path, data);
  FS.chmod(path, 0o644);
  try {
    await persist();
  } catch (e) {
    if (before)
      FS.writeFile(path, before);
    else
      FS.unlink(path);
    throw e;
  }
}

function isStored(name) { return state.program.FS.analyzePath(kHome + '/' + name).exists; }

async function upload(file) {
  const {name, error} = programName(file.name);
  if (error) return say(error);
  if (file.size > kLargestUpload) {
    return say(
        `"${file.name}" is ${file.size} bytes: a program file has at most ` +
        `${kLargestProgram} bytes (2999 instructions), so it was not put in the folder`);
  }
  const data = new Uint8Array(await file.arrayBuffer());
  const replacing = isStored(name);
  if (replacing && !window.confirm(`"${name}" is stored already. Replace it with the upload?`)) {
    return say(`"${name}" was not uploaded: the stored one stays as it was`);
  }
  try {
    await putFile(name, data);
  } catch (e) {
    return say(`"${name}" could not be kept: the browser's storage refused it (${e.message || e})`);
  }
  const base = name.slice(0, -4);
  say(`"${name}" is in the folder${replacing ? ', in place of the old one' : ''}: ` +
      `load it with Archivo, Cargar and the name ${base}`);
}

function saveToDisk(name, data) {
  const url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function closeDownloads() {
  downloadList.hidden = true;
  screenElement.focus();
}

function smallButton(text, label, action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  if (label) button.setAttribute('aria-label', label);
  button.addEventListener('click', action);
  return button;
}

async function renameFile(name) {
  const answer = window.prompt(`New name for "${name}":`, name.slice(0, -4));
  if (answer === null || answer.trim() === '') return;
  const given = /\.tur$/i.test(answer.trim()) ? answer.trim() : answer.trim() + '.tur';
  const {name: to, error} = programName(given);
  if (error) return say(error);
  if (to === name) return;
  if (isStored(to) && !window.confirm(`"${to}" is stored already. Replace it with "${name}"?`)) {
    return;
  }
  const FS = state.program.FS;
  const from = kHome + '/' + name;
  const data = FS.readFile(from);
  try {
    await putFile(to, data);
    FS.unlink(from);
    await persist();
  } catch (e) {
    if (!FS.analyzePath(from).exists) FS.writeFile(from, data);
    return say(
        `"${name}" could not be renamed: the browser's storage refused it ` +
        `(${e.message || e})`);
  }
  say(`"${name}" is now "${to}"`);
  showDownloads();
}

async function deleteFile(name) {
  if (!window.confirm(`Delete "${name}" from the browser? It cannot be brought back.`)) return;
  const FS = state.program.FS;
  const path = kHome + '/' + name;
  const data = FS.readFile(path);
  FS.unlink(path);
  try {
    await persist();
  } catch (e) {
    FS.writeFile(path, data);
    return say(
        `"${name}" could not be deleted: the browser's storage refused it ` +
        `(${e.message || e})`);
  }
  say(`"${name}" was deleted`);
  showDownloads({quiet: true});
}

// The stored files, each to download, rename or delete.
function showDownloads({quiet = false} = {}) {
  const files = state.program ?
      [...folderFiles(state.program.FS)].filter(([name]) => !kLeftover.test(name)) :
      [];
  files.sort(([a], [b]) => a.localeCompare(b));
  downloadList.replaceChildren();
  if (files.length === 0) {
    closeDownloads();
    if (!quiet) say('No saved files yet: save a program with Archivo, Salvar');
    return;
  }
  for (const [name, file] of files) {
    const entry = document.createElement('span');
    entry.className = 'file';
    entry.append(
        smallButton(
            `${name} (${file.data.length} bytes)`, `Download ${name}`,
            () => {
              saveToDisk(name, file.data);
              say(`"${name}" downloaded`);
              closeDownloads();
            }),
        smallButton('Rename', `Rename ${name}`, () => renameFile(name)),
        smallButton('Delete', `Delete ${name}`, () => deleteFile(name)));
    downloadList.appendChild(entry);
  }
  downloadList.hidden = false;
  downloadList.querySelector('button').focus();
}

// The buttons that upload and download.
export function setUpDisk() {
  uploadButton.addEventListener('click', () => {
    if (state.running) uploadInput.click();
  });

  uploadInput.addEventListener('change', async () => {
    const file = uploadInput.files[0];
    uploadInput.value = '';
    if (file) await upload(file);
    screenElement.focus();
  });

  downloadButton.addEventListener('click', () => {
    if (!downloadList.hidden) return closeDownloads();
    showDownloads();
  });

  downloadList.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') closeDownloads();
  });
}
