// The program's tone: Web Audio, which browsers allow only after the user has pressed a key. The
// speaker's tone sounds until the program stops it; the beep of a full keyboard buffer ends by
// itself.

let audio = null;
let tone = null;

export function makeAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!audio && Context) audio = new Context();
}

export function wakeAudio() {
  makeAudio();
  if (audio && audio.state === 'suspended') audio.resume();
}

export function sound(hz) {
  if (!audio || tone) return;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = hz;
  gain.gain.value = 0.06;
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start();
  tone = {oscillator, gain};
}

// The short beep of a full keyboard buffer: a tone of its own that ends by itself, so it neither
// waits nor stops the speaker's.
export function click() {
  if (!audio) return;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = 750;
  gain.gain.value = 0.04;
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start();
  oscillator.stop(audio.currentTime + 0.04);
  oscillator.onended = () => {
    oscillator.disconnect();
    gain.disconnect();
  };
}

export function noSound() {
  if (!tone) return;
  tone.oscillator.stop();
  tone.oscillator.disconnect();
  tone.gain.disconnect();
  tone = null;
}
