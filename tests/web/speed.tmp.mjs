import fs from 'node:fs';
import {serve, launchBrowser, SimPage, sleep} from './harness.mjs';
const server = await serve();
const browser = await launchBrowser();
try {
  const sim = await SimPage.open(browser, server.url);
  await (await sim.page.$('#upload-file')).uploadFile('/tmp/count7.tur');
  await sleep(300);
  console.log(await sim.page.$eval('#status', e => e.textContent));
  for (const s of ['a','c','Home','Control+q','y','type:count7','Enter','o','v']) { if (s.startsWith('type:')) await sim.type(s.slice(5)); else await sim.press(s); await sleep(100); }
  
  for (const s of ['4']) { await sim.press(s); await sleep(100); }
  
  await sim.press('Escape'); await sleep(200);
  await sim.page.evaluate(() => {
    window.addEventListener('keydown', () => { window.t0 = performance.now(); }, true);
    const row = document.querySelectorAll('#screen .row')[13];
    new MutationObserver(() => { if (!window.t1 && row.textContent.includes('HALT,')) window.t1 = performance.now(); }).observe(row, {subtree: true, characterData: true, childList: true});
  });
  await sim.page.evaluate(() => { window.__noPresent = false; });
  await sim.press('c');
  await sim.waitRow(14, 'HALT,', 120000);
  const ms = await sim.page.evaluate(() => window.t1 - window.t0);
  console.log(await sim.page.evaluate(() => JSON.stringify(window.__st)));
  console.log('ms', ms, 'Msteps/s', 117777831 / ms / 1000);
} finally { await browser.close(); await server.close(); }
