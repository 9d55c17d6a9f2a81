// What the parts of the page share: the text screen, the line beside it that says what happened,
// the program once it has started with the files the store holds, and the way the program gets
// its turns back.
import {TextScreen} from './screen.js';

export const screenElement = document.getElementById('screen');
const statusLine = document.getElementById('status');

export const screen = new TextScreen(screenElement);

// One object, so that every part sees the program and the files as they are now.
export const state = {
  store: null,
  kept: new Map(),  // the files as the store holds them now: name -> {data, mode}
  program: null,    // the running instance of the program, once it has started
  keyWaiter: null,  // resumes the program when it waits for a key
  running: false,
};

export function say(text) { statusLine.textContent = text; }

// ---- Giving the program its turns back: a message to ourselves resumes it in a task of its own,
// after the browser has painted and handled the input that came meanwhile.

const resumeChannel = new MessageChannel();
const resumeQueue = [];
resumeChannel.port1.onmessage = () => {
  const resume = resumeQueue.shift();
  if (resume) resume();
};

export function resumeSoon(resume) {
  resumeQueue.push(resume);
  resumeChannel.port2.postMessage(0);
}

// A key, a touch or a click the program took wakes it when it waits for one.
export function wakeProgram() {
  if (state.keyWaiter) {
    const resume = state.keyWaiter;
    state.keyWaiter = null;
    resumeSoon(resume);
  }
}
