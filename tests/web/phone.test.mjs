// A phone or a small window: the text never shrinks below 12 CSS pixels, the view follows the
// highlighted item, the help folds away, and a strip of real buttons gives the keys a touch
// keyboard lacks. On any page, Esc and then Tab leave the screen for the page's buttons.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {sleep, unlessIn, useBrowser} from './harness.mjs';

const {openSim} = useBrowser('phone');

const phone = (page) => page.setViewport({width: 390, height: 844, deviceScaleFactor: 2,
                                          isMobile: true, hasTouch: true});

async function tapKey(sim, label) {
  await sim.page.tap(`#touch-keys button[aria-label="${label}"]`);
}

describe('phone', () => {
  test('on a phone the text stays readable, the help folds and the strip\'s keys work',
       unlessIn(['firefox', 'webkit'], 'the driver cannot make the page a touch device'),
       async () => {
    const sim = await openSim({beforeLoad: phone});
    const look = await sim.page.evaluate(() => ({
      fontPx: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
      strip: !document.getElementById('touch-keys').hidden,
      helpOpen: document.getElementById('help-fold').open,
      labels: [...document.querySelectorAll('#touch-keys button')]
                  .map((b) => b.getAttribute('aria-label') || b.textContent),
    }));
    assert.ok(look.fontPx >= 12, `text of ${look.fontPx} px`);
    assert.equal(look.strip, true);
    assert.equal(look.helpOpen, false);
    for (const key of ['Escape', 'Enter', 'Left arrow', 'Up arrow', 'Down arrow', 'Right arrow',
                       'Home', 'End', 'Page up', 'Page down', 'Insert', 'Delete', 'Tab']) {
      assert.ok(look.labels.includes(key), `a button for ${key}`);
    }

    const at = await sim.cellCentre(1, 2);  // Archivo
    await sim.page.touchscreen.tap(at.x, at.y);
    await sim.waitRow(4, '│Cargar    │');
    await tapKey(sim, 'Escape');
    await sim.waitGone(4, '│Cargar    │');

    // The strip's arrows walk the bar to Opciones (columns 50 to 57), beyond the phone's width:
    // the view follows, the whole label in it.
    for (let i = 0; i < 4; ++i) await tapKey(sim, 'Right arrow');
    await sim.page.waitForFunction(() => {
      const row = document.querySelectorAll('#screen .row')[1];
      const first = row.children[49].getBoundingClientRect();
      const last = row.children[56].getBoundingClientRect();
      return first.left >= 0 && last.right <= window.innerWidth &&
             document.querySelector('main').scrollLeft > 0;
    }, {timeout: 5000});

    // The system keyboard's letters reach the program: e opens the editor, where the first
    // instruction is typed (a halt); the strip's Esc leaves.
    await tapKey(sim, 'Letters and digits: the system keyboard');
    assert.equal(await sim.page.evaluate(() => document.activeElement.id), 'touch-typing');
    await sim.page.keyboard.type('eh');
    await sim.waitRow(4, /^║→ {3}1 halt/);
    // The editor's marker in the first column: the view comes back to it.
    await sim.page.waitForFunction(() => {
      const cell = document.querySelectorAll('#screen .row')[3].children[1].getBoundingClientRect();
      return cell.left >= 0;
    }, {timeout: 5000});
    await tapKey(sim, 'Escape');
    await sim.waitRow(4, /^║ {4}1 halt/);
    assert.deepEqual(sim.errors, []);
    await sim.context.close();
  });

  test('a phone held landscape shows the screen whole', async () => {
    const sim = await openSim({beforeLoad: (page) => page.setViewport(
        {width: 844, height: 390, isMobile: true, hasTouch: true, isLandscape: true})});
    const look = await sim.page.evaluate(() => ({
      narrow: document.documentElement.classList.contains('narrow'),
      right: document.getElementById('screen').getBoundingClientRect().right,
      width: window.innerWidth,
    }));
    assert.equal(look.narrow, false);
    assert.ok(look.right <= look.width, `the screen ends at ${look.right} of ${look.width}`);
    await sim.context.close();
  });

  test('a wide window shows the screen whole; Esc and then Tab leave it for the buttons', async () => {
    const sim = await openSim();
    const look = await sim.page.evaluate(() => ({
      narrow: document.documentElement.classList.contains('narrow'),
      strip: !document.getElementById('touch-keys').hidden,
      helpOpen: document.getElementById('help-fold').open,
    }));
    assert.deepEqual(look, {narrow: false, strip: false, helpOpen: true});
    await sim.press('Escape', 'Tab');  // the bar refuses the Esc with its tone; the Tab leaves
    assert.equal(await sim.page.evaluate(() => document.activeElement.id), 'upload');
    await sim.press('Escape');  // a button's key, not the program's: the bar stays as it is
    await sleep(100);
    await sim.press('Shift+Tab');  // from the first button, back to the screen's keyboard
    assert.equal(await sim.page.evaluate(() => document.activeElement.id), 'keys');
    await sim.press('a');
    await sim.waitRow(4, '│Cargar    │');
    await sim.context.close();
  });
});
