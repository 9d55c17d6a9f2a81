// Step back and forward over the last run.
//
// Once a run has ended and the program waits in the menu bar, the buttons and the timeline put the
// machine at any step of that run: the program itself sets the state and draws it (as a stopped
// run is drawn), between two keys, and the next run goes on from there. The program says when the
// record cannot be gone over (a command running, the program or the tape changed since): the
// controls are off then.
import {state} from './state.js';

const historyPanel = document.getElementById('history');
const historyBack = document.getElementById('history-back');
const historyForward = document.getElementById('history-forward');
const historyTimeline = document.getElementById('history-timeline');
const historyStep = document.getElementById('history-step');

function showHistory() {
  const last = state.running && state.program && state.keyWaiter ?
      state.program._orv_web_history_last() :
      -1;
  const usable = last >= 0;
  if (usable) historyPanel.hidden = false;
  historyBack.disabled = historyForward.disabled = historyTimeline.disabled = !usable;
  if (!usable) return;
  const at = state.program._orv_web_history_position();
  historyTimeline.max = String(last);
  historyTimeline.value = String(at);
  historyBack.disabled = at <= 0;
  historyForward.disabled = at >= last;
  historyStep.value = `step ${at} of ${last}`;
}

function historyGo(step) {
  if (state.running && state.program && state.keyWaiter) state.program._orv_web_history_go(step);
  showHistory();
}

// The controls, and the moments they are shown again: `pageForProgram` is what the program calls.
export function setUpHistory(pageForProgram) {
  historyBack.addEventListener(
      'click', () => historyGo(state.program._orv_web_history_position() - 1));
  historyForward.addEventListener(
      'click', () => historyGo(state.program._orv_web_history_position() + 1));
  historyTimeline.addEventListener('input', () => historyGo(Number(historyTimeline.value)));

  // Each wait for a key is a moment the record may have become usable or stopped being so; a key
  // that wakes the program turns the controls off until it waits again.
  const waitKey = pageForProgram.waitKey;
  pageForProgram.waitKey = (resume) => {
    waitKey(resume);
    showHistory();
  };
  const ended = pageForProgram.ended;
  pageForProgram.ended = (code) => {
    ended(code);
    showHistory();
  };
  document.addEventListener('keydown', () => queueMicrotask(showHistory), true);
}
