// Where the page keeps the program files between visits: the browser's IndexedDB, one record per
// file of the folder the program works in. Where the browser does not allow it (a private window,
// storage switched off for the site), the files are kept in memory for as long as the page is open.

const kDatabase = 'orvelta';
const kFiles = 'files';

// A file as the store holds it: its bytes and its permission bits.
//   { data: Uint8Array, mode: number }

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error || new Error('the browser refused the request'));
  });
}

function openDatabase(indexedDB) {
  return new Promise((resolve, reject) => {
    let req;
    try {
      req = indexedDB.open(kDatabase, 1);
    } catch (e) {
      reject(e);  // not allowed here at all
      return;
    }
    req.onupgradeneeded = () => req.result.createObjectStore(kFiles);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error || new Error('IndexedDB could not be opened'));
    req.onblocked = () => reject(new Error('IndexedDB is held by another page of this site'));
  });
}

class DatabaseStore {
  constructor(db) {
    this.db = db;
    this.lasting = true;
  }

  async load() {
    const tx = this.db.transaction(kFiles, 'readonly');
    const store = tx.objectStore(kFiles);
    const [names, files] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    const out = new Map();
    names.forEach((name, i) => {
      const f = files[i];
      if (f && f.data instanceof Uint8Array) out.set(String(name), {data: f.data, mode: f.mode | 0});
    });
    return out;
  }

  // All of it in one transaction: either every change is kept or none is.
  commit(puts, removals) {
    return new Promise((resolve, reject) => {
      let tx;
      try {
        tx = this.db.transaction(kFiles, 'readwrite');
        const store = tx.objectStore(kFiles);
        for (const [name, file] of puts) store.put({data: file.data, mode: file.mode}, name);
        for (const name of removals) store.delete(name);
      } catch (e) {
        if (tx) tx.abort();
        reject(e);
        return;
      }
      tx.oncomplete = () => resolve();
      tx.onerror = (e) => e.preventDefault();  // the transaction aborts; onabort says why
      tx.onabort = () => reject(tx.error || new Error('the browser refused to keep the files'));
    });
  }
}

class MemoryStore {
  constructor() {
    this.files = new Map();
    this.lasting = false;
  }
  async load() { return new Map(this.files); }
  async commit(puts, removals) {
    for (const [name, file] of puts) this.files.set(name, file);
    for (const name of removals) this.files.delete(name);
  }
}

// How long the page waits for the browser's storage before it starts without it: an IndexedDB that
// never answers (a stuck upgrade, a broken profile) must not keep the program from starting.
export const kStoreTimeoutMs = 3000;

function withTimeout(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(what)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The store this browser allows: { store, problem }, where problem says why the files will not be
// kept past this visit (null when they will).
export async function openStore(indexedDB = globalThis.indexedDB, timeoutMs = kStoreTimeoutMs) {
  if (!indexedDB) return {store: new MemoryStore(), problem: 'this browser has no IndexedDB'};
  const opening = (async () => {
    const store = new DatabaseStore(await openDatabase(indexedDB));
    await store.load();  // some browsers open the database and then refuse to read it
    return store;
  })();
  try {
    const store = await withTimeout(opening, timeoutMs,
                                    `the browser's storage did not answer in ${timeoutMs / 1000} s`);
    return {store, problem: null};
  } catch (e) {
    // A database that opens after all, too late, is let go.
    opening.then((late) => late.db.close(), () => {});
    return {store: new MemoryStore(), problem: (e && e.message) || String(e)};
  }
}
