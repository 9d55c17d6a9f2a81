// The exercises beside the screen: one chosen shows its statement, Check grades the program in the
// editor with the grader compiled into the page (a model passes, a wrong one gets tur test's
// feedback), which exercises pass outlives a reload, and a teacher's exercise comes from a link.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {repoRoot, useBrowser} from './harness.mjs';

const {openSim, assemble} = useBrowser('exercises');

const solution = (name) => fs.readFileSync(path.join(repoRoot, 'exercises/solutions', name), 'utf8');

// The program `file` (made by tur asm) uploaded and loaded into the editor under `name`.
async function loadProgram(sim, file, name) {
  await (await sim.page.$('#upload-file')).uploadFile(file);
  await sim.page.waitForFunction(() => /is in the folder/.test(
      document.getElementById('status').textContent));
  await sim.press('a', 'c');
  await sim.answerName(name);
  await sim.waitGone(4, '│Cargar    │');
}

async function openPanel(sim) {
  await sim.page.click('#exercises-toggle');
  await sim.page.waitForSelector('#exercise-choice option');
}

// Chooses the exercise whose option's text ends with `title`.
async function choose(sim, title) {
  const value = await sim.page.$$eval('#exercise-choice option', (options, title) =>
    options.find((o) => o.textContent.endsWith(title))?.value, title);
  assert.ok(value !== undefined, `${title} is listed`);
  await sim.page.select('#exercise-choice', value);
}

async function check(sim) {
  await sim.page.click('#exercise-check');
  await sim.page.waitForFunction(() =>
    document.getElementById('exercise-results').textContent.includes('passed,'));
  return sim.page.$eval('#exercise-results', (e) => e.innerText);
}

const optionText = (sim, title) => sim.page.$$eval('#exercise-choice option', (options, title) =>
  options.find((o) => o.textContent.endsWith(title)).textContent, title);

describe('exercises', () => {
  test('a model passes, is marked as passed, and the mark outlives a reload', async () => {
    const sim = await openSim();
    await loadProgram(sim, assemble('most', solution('24-most-ones.txt')), 'most');
    await openPanel(sim);
    assert.equal(await sim.page.$$eval('#exercise-choice option', (o) => o.length), 24);
    await choose(sim, 'Most ones: a three-state champion');
    assert.match(await sim.page.$eval('#exercise-statement', (e) => e.textContent),
                 /six 1s in a row/);
    assert.match(await check(sim), /^1 passed, 0 failed: well done\./);
    assert.equal(await optionText(sim, 'Most ones: a three-state champion'),
                 '\u2713 Most ones: a three-state champion');

    await sim.page.reload();
    await sim.waitRow(24, '▲');
    await openPanel(sim);
    assert.equal(await optionText(sim, 'Most ones: a three-state champion'),
                 '\u2713 Most ones: a three-state champion');
    assert.equal(await optionText(sim, 'Unary addition'), 'Unary addition');
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('a wrong program gets the feedback of tur test, case by case', async () => {
    const sim = await openSim();
    await loadProgram(sim, assemble('wrongadd', solution('06-unary-addition.wrong.txt')),
                      'wrongadd');
    await openPanel(sim);
    await choose(sim, 'Unary addition');
    const shown = await check(sim);
    assert.match(shown, /^0 passed, 6 failed/);
    assert.match(shown, /3 \+ 2 \(line 5\): failed/);
    // The tapes one above the other, the first cell that differs marked under them, as tur test
    // prints them.
    const blocks = await sim.page.$$eval('#exercise-results pre', (p) => p.map((e) => e.textContent));
    assert.ok(blocks.includes('expected:       halt, tape "11111", head 505\n' +
                              'got:            "HALT," after 12 steps\n' +
                              'expected tape:  "11111"  from cell 500\n' +
                              'got tape:       "111111"  from cell 500\n' +
                              '                      ^ cell 505\n' +
                              'head 503 (expected 505), pc 5'), blocks.join('\n--\n'));
    assert.doesNotMatch(await optionText(sim, 'Unary addition'), /\u2713/);
    await sim.context.close();
  });

  test('a teacher\'s exercise comes from a link, and its link can be made again', async () => {
    const exercise = {title: 'Write a 1', statement: 'Write a 1 on a blank tape and halt.\n',
                      cases: 'blank -> halt, tape "1"\nblank at 1000 -> halt, tape "1"\n'};
    const fragment = Buffer.from(JSON.stringify(exercise)).toString('base64url');
    const sim = await openSim({beforeLoad: (page) => page.evaluateOnNewDocument((f) => {
      if (!location.hash) location.hash = 'exercise=' + f;
    }, fragment)});
    await sim.page.waitForSelector('#exercise-choice option');
    assert.equal(await sim.page.$eval('#exercises', (e) => e.hidden), false, 'the panel opens');
    assert.equal(await sim.page.$eval('#exercise-choice', (e) => e.selectedOptions[0].textContent),
                 'Teacher: Write a 1');
    assert.equal(await sim.page.$eval('#exercise-statement', (e) => e.textContent),
                 exercise.statement);
    await loadProgram(sim, assemble('one', 'write 1\nhalt\n'), 'one');
    assert.match(await check(sim), /^2 passed, 0 failed/);
    await sim.page.click('#exercise-link');
    const link = await sim.page.$eval('#exercise-link-text', (e) => e.value);
    assert.equal(new URL(link).hash, '#exercise=' + fragment);
    await sim.context.close();
  });
});
