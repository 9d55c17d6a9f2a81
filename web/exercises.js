// The exercises beside the screen: choose one, read its statement, and "Check" the program in the
// editor against its cases with the grader compiled into the program (the same code as tur test,
// so the same verdicts and feedback). Which exercises pass is kept in the browser's local store.
// A teacher's own exercise comes from a link (#exercise=..., its title, statement and cases in
// the fragment) or from an uploaded cases file.

const kLibrary = '/usr/share/orvelta/exercises';
const kProgressKey = 'orvelta-exercises-passed';
const kFragment = 'exercise=';
// A cases file larger than this is no teacher's exercise.
const kLargestCases = 256 * 1024;

const toggle = document.getElementById('exercises-toggle');
const panel = document.getElementById('exercises');
const choice = document.getElementById('exercise-choice');
const checkButton = document.getElementById('exercise-check');
const uploadButton = document.getElementById('exercise-upload');
const uploadInput = document.getElementById('exercise-upload-file');
const linkButton = document.getElementById('exercise-link');
const linkField = document.getElementById('exercise-link-text');
const statement = document.getElementById('exercise-statement');
const results = document.getElementById('exercise-results');

let exercises = [];  // {key, title, statement, cases, teacher}
let getProgram = () => null;

// ---- Progress: the keys of the exercises whose every case passed.

function readProgress() {
  try {
    const value = JSON.parse(localStorage.getItem(kProgressKey) || '[]');
    return new Set(Array.isArray(value) ? value : []);
  } catch {
    return new Set();  // no store, or something else in it: start afresh
  }
}

function markPassed(key) {
  const passed = readProgress();
  passed.add(key);
  try {
    localStorage.setItem(kProgressKey, JSON.stringify([...passed]));
  } catch {
    // A browser that keeps nothing: the mark lasts for this visit, in the list.
  }
}

// ---- The fragment: base64url of the UTF-8 JSON {title, statement, cases}.

function toBase64Url(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return new TextDecoder('utf-8', {fatal: true}).decode(
      Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

function linkOf(exercise) {
  const data = {title: exercise.title, statement: exercise.statement, cases: exercise.cases};
  const url = new URL(location.href);
  url.hash = kFragment + toBase64Url(JSON.stringify(data));
  return url.href;
}

// The teacher's exercise of the link, or null; a link that does not read is said so.
function fromFragment() {
  const hash = location.hash.slice(1);
  if (!hash.startsWith(kFragment)) return null;
  try {
    const data = JSON.parse(fromBase64Url(hash.slice(kFragment.length)));
    if (typeof data.cases !== 'string') throw new Error('no cases in it');
    const title = typeof data.title === 'string' && data.title ? data.title : 'A teacher\'s exercise';
    return {key: 'teacher:' + title, title, teacher: true,
            statement: typeof data.statement === 'string' ? data.statement : '', cases: data.cases};
  } catch (e) {
    results.textContent = `The exercise in this link cannot be read (${e.message || e}).`;
    return null;
  }
}

// ---- The library, from the program's file system.

function readLibrary(FS) {
  const found = [];
  if (!FS.analyzePath(kLibrary).exists) return found;
  for (const name of FS.readdir(kLibrary).filter((n) => n.endsWith('.cases')).sort()) {
    const base = name.slice(0, -'.cases'.length);
    const statementPath = `${kLibrary}/${base}.statement`;
    if (!FS.analyzePath(statementPath).exists) continue;
    const text = FS.readFile(statementPath, {encoding: 'utf8'});
    found.push({key: base.replace(/^[0-9]+-/, ''), title: text.split('\n')[0], statement: text,
                cases: FS.readFile(`${kLibrary}/${name}`, {encoding: 'utf8'}), teacher: false});
  }
  return found;
}

function fillChoice(selectedKey) {
  const passed = readProgress();
  choice.replaceChildren();
  for (const [i, e] of exercises.entries()) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = (passed.has(e.key) ? '\u2713 ' : '') + (e.teacher ? 'Teacher: ' : '') + e.title;
    if (e.key === selectedKey) option.selected = true;
    choice.appendChild(option);
  }
}

function current() {
  return exercises[Number(choice.value)] || null;
}

function show() {
  const e = current();
  statement.textContent = e ? e.statement || '(The cases file says what the program must do.)\n\n' +
                                                 e.cases : '';
  results.replaceChildren();
  linkButton.hidden = !(e && e.teacher);
  linkField.hidden = true;
}

function addTeacher(exercise) {
  const at = exercises.findIndex((e) => e.key === exercise.key);
  if (at >= 0) exercises[at] = exercise; else exercises.unshift(exercise);
  fillChoice(exercise.key);
  show();
}

// ---- Check.

// A case as the results list it: the grader's label is the line number and the name, which
// beside the count of cases would read as the case's number, so the line is said to be one.
function caseName(label) {
  const space = label.indexOf(' ');
  return `${label.slice(space + 1)} (line ${label.slice(0, space)})`;
}

function line(text, className) {
  const p = document.createElement('p');
  p.textContent = text;
  if (className) p.className = className;
  return p;
}

// The grader's report on `cases` for the program in the editor. Called straight, as the keys are,
// while the program waits for its turn.
function grade(program, cases) {
  const bytes = new TextEncoder().encode(cases + '\0');
  const at = program._malloc(bytes.length);
  if (!at) throw new Error('no memory for the cases');
  try {
    program.HEAPU8.set(bytes, at);
    const out = program._orv_web_check(at);
    const end = program.HEAPU8.indexOf(0, out);
    return JSON.parse(new TextDecoder().decode(program.HEAPU8.subarray(out, end)));
  } finally {
    program._free(at);
  }
}

function check() {
  const e = current();
  const program = getProgram();
  if (!e || !program) return;
  const report = grade(program, e.cases);
  results.replaceChildren();
  if (report.errors.length) {
    results.appendChild(line('The cases file has mistakes, so nothing ran:', 'failed'));
    for (const error of report.errors) results.appendChild(line(error));
    return;
  }
  const all = report.failed === 0;
  results.appendChild(line(`${report.passed} passed, ${report.failed} failed` +
                           (all ? ': well done.' : ''), all ? 'passed' : 'failed'));
  for (const c of report.cases) {
    const name = caseName(c.label);
    if (c.passed) {
      results.appendChild(line(`${name}: passed`, 'case-passed'));
      continue;
    }
    results.appendChild(line(`${name}: failed`, 'case-failed'));
    const pre = document.createElement('pre');
    pre.textContent = c.lines.join('\n');
    results.appendChild(pre);
  }
  if (all) {
    markPassed(e.key);
    fillChoice(e.key);
  }
}

// ---- Set-up, once the program has started.

export function setUpExercises(FS, program) {
  getProgram = program;
  exercises = readLibrary(FS);
  const teacher = fromFragment();
  if (teacher) exercises.unshift(teacher);
  fillChoice(teacher ? teacher.key : exercises[0]?.key);
  show();
  if (teacher) panel.hidden = false;
  toggle.setAttribute('aria-expanded', String(!panel.hidden));
}

toggle.addEventListener('click', () => {
  panel.hidden = !panel.hidden;
  toggle.setAttribute('aria-expanded', String(!panel.hidden));
  window.dispatchEvent(new Event('resize'));  // the screen makes room for the panel
});
choice.addEventListener('change', show);
checkButton.addEventListener('click', check);
uploadButton.addEventListener('click', () => uploadInput.click());
uploadInput.addEventListener('change', async () => {
  const file = uploadInput.files[0];
  uploadInput.value = '';
  if (!file) return;
  if (file.size > kLargestCases) {
    results.textContent = `${file.name} is too large for a cases file.`;
    return;
  }
  const title = file.name.replace(/\.(cases|txt)$/, '');
  addTeacher({key: 'teacher:' + title, title, statement: '', cases: await file.text(),
              teacher: true});
});
linkButton.addEventListener('click', () => {
  const e = current();
  if (!e) return;
  linkField.value = linkOf(e);
  linkField.hidden = false;
  linkField.select();
});
