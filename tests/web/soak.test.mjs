// A long run at full speed leaves the page's memory as it found it: the program's memory is one
// fixed block, and the page neither gathers DOM nodes nor JavaScript objects frame after frame.
// ORV_WEB_SOAK_SECONDS sets the length of the run (ten minutes unless told).
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {sleep, unlessIn, useBrowser} from './harness.mjs';

const kSoakSeconds = Number(process.env.ORV_WEB_SOAK_SECONDS || 600);
const kWarmUpSeconds = 10;
// What the JavaScript heap may grow by over the run, after a collection: far less than a frame's
// worth of garbage kept every second for ten minutes would come to.
const kHeapSlackBytes = 2 * 1024 * 1024;

// A binary counter that never halts: it adds one to the number under the head, carrying to the
// left, and walks back right; it writes, moves and jumps, and now and then scrolls the tape view.
const kCounter = `
start:  if 1 carry
        write 1
back:   right
        if ' ' last
        goto back
carry:  write 0
        left
        goto start
last:   left
        goto start
`;

const {openSim, assemble} = useBrowser('soak');

async function measure(sim, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const {metrics} = await cdp.send('Performance.getMetrics');
  const byName = Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  return {
    heap: byName.JSHeapUsedSize,
    nodes: byName.Nodes,
    listeners: byName.JSEventListeners,
    programMemory: await sim.page.evaluate(() => window.orvelta.memoryBytes()),
    tape: await sim.row(22),
  };
}

test(`the page's memory stays flat over a ${kSoakSeconds} s run at speed 4`,
     {timeout: (kSoakSeconds + 120) * 1000,
      ...unlessIn(['firefox', 'webkit'], 'the heap, DOM-node and listener counts come from ' +
                  "Chromium's DevTools protocol, which this engine does not have")},
     async () => {
  const program = assemble('counter', kCounter);
  const sim = await openSim();
  const cdp = await sim.page.createCDPSession();
  await cdp.send('Performance.enable');
  await (await sim.page.$('#upload-file')).uploadFile(program);
  await sim.page.waitForFunction(() => document.getElementById('status').textContent !== '');
  await sim.press('a', 'c');
  await sim.answerName('counter');
  await sim.waitRow(13, '10 goto 1');
  await sim.press('o', 'v', '4', 'Escape');
  await sim.waitGone(4, 'Velocidad');
  await sim.press('c');
  await sleep(kWarmUpSeconds * 1000);

  const first = await measure(sim, cdp);
  const samples = [first];
  const end = Date.now() + kSoakSeconds * 1000;
  while (Date.now() < end) {
    await sleep(Math.min(60000, Math.max(0, end - Date.now())));
    samples.push(await measure(sim, cdp));
  }
  const last = samples[samples.length - 1];
  const report = samples.map((s) => `heap ${(s.heap / 1024).toFixed(0)} KiB, ${s.nodes} nodes`);
  console.log(`over the run: ${report.join('; ')}`);

  assert.notEqual(last.tape, first.tape, 'the run went on all the while');
  assert.equal(last.programMemory, first.programMemory, "the program's memory did not grow");
  assert.equal(last.nodes, first.nodes, 'no DOM nodes gathered');
  assert.equal(last.listeners, first.listeners, 'no event listeners gathered');
  assert.ok(last.heap - first.heap < kHeapSlackBytes,
            `the JavaScript heap grew by ${last.heap - first.heap} bytes`);

  await sim.press('Escape', 'e');  // the run still stops at once, and the editor opens
  await sim.waitRow(4, '║→   1 if 1 6');
  assert.deepEqual(sim.errors, []);
  await sim.context.close();
});
