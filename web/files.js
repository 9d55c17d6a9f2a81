// The program's files: its folder in the program's own file system, the store behind it that keeps
// them between visits, and the other tabs of the page that share that store.
import {say, state} from './state.js';

// The folder the program starts in and the browser keeps; the examples lie read-only below it.
export const kHome = '/home/web_user';
const kExamples = kHome + '/examples';

export function folderFiles(FS) {
  const files = new Map();
  for (const name of FS.readdir(kHome)) {
    const path = kHome + '/' + name;
    const stat = FS.stat(path);
    if (FS.isFile(stat.mode)) files.set(name, {data: FS.readFile(path), mode: stat.mode & 0o777});
  }
  return files;
}

function sameFile(a, b) {
  if (!a || !b || a.mode !== b.mode || a.data.length !== b.data.length) return false;
  return a.data.every((byte, i) => byte === b.data[i]);
}

// Brings the store up to the folder as it is now. One at a time: a save may come while an upload is
// still being kept, or while the changes of another tab come in.
let persisting = Promise.resolve();

function oneAtATime(run) {
  const done = persisting.then(run, run);
  persisting = done.catch(() => {});
  return done;
}

// The folder that holds `path` (absolute, as the program's file system names it).
function folderOf(path) { return path.slice(0, path.lastIndexOf('/')) || '/'; }

// The program flushes a file it writes in `folder` (or the folder itself). Only the program's
// folder is kept in the browser: a file written anywhere else would be gone at the next visit, so
// its flush fails, which the program shows as its write error, and the line beside the page says
// why.
export function persist(folder) {
  if (folder && folder !== kHome) {
    say(`Only the program's folder is kept in the browser: nothing is saved in ${folder}/ ` +
        '(Archivo, Trayecto: an empty path is the program\'s folder)');
    return Promise.reject(new Error('outside the program\'s folder'));
  }
  const FS = state.program && state.program.FS;
  const run = async () => {
    if (!FS) return;
    const files = folderFiles(FS);
    const puts = new Map();
    for (const [name, file] of files) {
      if (!sameFile(file, state.kept.get(name))) puts.set(name, file);
    }
    const removals = [...state.kept.keys()].filter((name) => !files.has(name));
    if (puts.size === 0 && removals.length === 0) return;
    await state.store.commit(puts, removals);
    for (const [name, file] of puts) state.kept.set(name, file);
    for (const name of removals) state.kept.delete(name);
    tellOtherTabs();
  };
  return oneAtATime(run);
}

// ---- Other tabs of the page share the store. A tab that keeps a change tells the others, which
// bring their folder up to the store at once (and again whenever they come to the front), so a
// save under a name another tab made asks "Reescribir" as for any file, a load finds the other
// tab's saves, and no tab's keeping removes what another made.

const otherTabs =
    typeof BroadcastChannel === 'function' ? new BroadcastChannel('orvelta-files') : null;

function tellOtherTabs() {
  if (otherTabs) otherTabs.postMessage('changed');
}

function takeOtherTabsChanges() {
  return oneAtATime(async () => {
           const FS = state.program && state.program.FS;
           if (!FS || !state.store) return;
           const stored = withoutLeftovers(await state.store.load());
           const here = folderFiles(FS);
           for (const [name, file] of stored) {
             if (sameFile(file, state.kept.get(name))) continue;
             const path = kHome + '/' + name;
             FS.writeFile(path, file.data);
             FS.chmod(path, file.mode);
             state.kept.set(name, file);
           }
           for (const name of [...state.kept.keys()]) {
             if (stored.has(name)) continue;
             // Gone from the store: another tab removed it. A file this tab has changed since
             // stays.
             if (sameFile(here.get(name), state.kept.get(name))) FS.unlink(kHome + '/' + name);
             state.kept.delete(name);
           }
         })
      .catch((e) => say(`The files of other tabs could not be read: ${e.message || e}`));
}

export function setUpFiles() {
  if (otherTabs) otherTabs.onmessage = () => takeOtherTabsChanges();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') takeOtherTabsChanges();
  });
}

// The program's path `path` made absolute and plain, as its file system resolves it.
function absolutePath(FS, path) {
  const parts = [];
  for (const part of (path.startsWith('/') ? path : FS.cwd() + '/' + path).split('/')) {
    if (part === '..')
      parts.pop();
    else if (part && part !== '.')
      parts.push(part);
  }
  return '/' + parts.join('/');
}

// A save into examples/ ends as the design has it, silently with the pull-down open; the line
// beside the page says why. Every open for writing that the file system refuses there is one.
export function watchExamples(FS) {
  const open = FS.open;
  const kWriting = 0o3 | 0o100;  // O_WRONLY | O_RDWR | O_CREAT
  FS.open = function(path, flags, ...rest) {
    try {
      return open.call(this, path, flags, ...rest);
    } catch (e) {
      const writing = typeof flags === 'number' ? (flags & kWriting) !== 0 : /[wa+]/.test(flags);
      if (writing && typeof path === 'string' && folderOf(absolutePath(FS, path)) === kExamples) {
        say('The examples/ folder is read-only: save the program under another path ' +
            '(Archivo, Trayecto, an empty path) to keep it');
      }
      throw e;
    }
  };
}

// The examples are the program's to read, not to change; the kept files go back into the folder.
export function prepareFiles(FS) {
  for (const name of FS.readdir(kExamples)) {
    if (name !== '.' && name !== '..') FS.chmod(kExamples + '/' + name, 0o444);
  }
  FS.chmod(kExamples, 0o555);
  for (const [name, file] of state.kept) {
    FS.writeFile(kHome + '/' + name, file.data);
    FS.chmod(kHome + '/' + name, file.mode);
  }
  FS.chdir(kHome);
}

// A save writes a new file beside the old one, named after it: a dot, the file's name (which always
// ends in .tur), a dot and six letters or digits. One that a save cut short left behind is dropped.
// Every name a user gives ends in .tur, so none looks like one, a name with a leading dot either.
export const kLeftover = /^\..*\.tur\.[A-Za-z0-9]{6}$/i;

function withoutLeftovers(files) {
  for (const name of [...files.keys()])
    if (kLeftover.test(name)) files.delete(name);
  return files;
}

export async function loadKept() {
  const files = await state.store.load();
  const leftovers = [...files.keys()].filter((name) => kLeftover.test(name));
  if (leftovers.length) await state.store.commit(new Map(), leftovers).catch(() => {});
  return withoutLeftovers(files);
}
