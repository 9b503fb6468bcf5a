// The catalogue page in Debian's chromium: typing, paging, a book's page,
// the keyboard alone, the phone width, without JavaScript, and axe-core's
// accessibility rules. Run by run_browser_test.sh against a serving program.
//   node catalogue_browser_test.mjs BASE_URL SCREENSHOT_FOLDER
import puppeteer from 'puppeteer-core';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {strict as assert} from 'node:assert';

const [base, shots] = process.argv.slice(2);
const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const args = ['--headless=new', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
              '--lang=zh-CN'];
// The runner turns the sandbox off only where none can start (it says why).
if (process.env.CHROMIUM_NO_SANDBOX === '1') args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args,
  userDataDir: process.env.CHROMIUM_PROFILE,
});

const failures = [];
async function step(name, body) {
  try {
    await body();
    console.log('ok   ' + name);
  } catch (error) {
    failures.push(name);
    console.log('FAIL ' + name + ': ' + (error.stack || error));
  }
}

const statusText = (page) => page.$eval('#status', (e) => e.textContent);
const resultTitles = (page) => page.$$eval('#results h2', (list) => list.map((e) => e.textContent));

async function typeAndWait(page, text) {
  await page.focus('#q');
  await page.keyboard.type(text);
  await page.waitForFunction(
      (wanted) => document.getElementById('status').textContent.includes(wanted), {timeout: 5000},
      '共 ');
}

await step('results appear as the title is typed', async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.goto(base + '/', {waitUntil: 'load'});
  assert.equal((await resultTitles(page)).length, 0);
  await typeAndWait(page, '丛书');
  assert.match(await statusText(page), /共 25 本，第 1 \/ 2 页/);
  const titles = await resultTitles(page);
  assert.equal(titles.length, 20);
  assert.ok(titles.every((t) => t.includes('丛书')));
  // The address follows the box, so the page can be shared or reloaded.
  assert.ok(page.url().includes('q=%E4%B8%9B%E4%B9%A6'));
  await page.screenshot({path: shots + '/desktop.png', fullPage: false});
  await page.close();
});

await step('a lent book says so with its due date, and a title in copies counts them', async () => {
  const page = await browser.newPage();
  await page.goto(base + '/', {waitUntil: 'load'});
  await typeAndWait(page, '红楼');
  const states = await page.$$eval('#results li', (list) => list.map((e) => e.textContent));
  assert.ok(states.some((t) => /借出，应还日期 \d{4}-\d{2}-\d{2}/.test(t)), states.join('|'));
  assert.ok(states.some((t) => t.includes('共 2 册，在架 1 册')), states.join('|'));
  assert.ok(!states.join('').includes('张小明'));
  await page.close();
});

await step('a copy held for a reservation has its own look, on both renderings', async () => {
  const page = await browser.newPage();
  await page.goto(base + '/', {waitUntil: 'load'});
  const looks = async () => page.$$eval('#results .state', (list) => list.map(
      (e) => ({kind: e.className, text: e.textContent, color: getComputedStyle(e).color})));
  await typeAndWait(page, '水浒');
  const typed = await looks();
  assert.deepEqual(typed.map((s) => s.kind + ' ' + s.text), ['state held 预约保留']);
  assert.ok(!(await page.$eval('#results', (e) => e.textContent)).includes('李小红'));
  await page.goto(base + '/?q=' + encodeURIComponent('水浒'), {waitUntil: 'load'});
  assert.deepEqual(await looks(), typed);
  await page.goto(base + '/?q=' + encodeURIComponent('西游'), {waitUntil: 'load'});
  const shelf = await looks();
  assert.equal(shelf[0].kind, 'state shelf');
  assert.notEqual(shelf[0].color, typed[0].color);
  await page.close();
});

await step('paging through the results', async () => {
  const page = await browser.newPage();
  await page.goto(base + '/', {waitUntil: 'load'});
  await typeAndWait(page, '丛书');
  await page.click('#pages a[rel=next]');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('第 2 / 2 页'));
  assert.equal((await resultTitles(page)).length, 5);
  assert.equal(await page.$eval('#results', (e) => e.start), 21);
  await page.click('#pages a[rel=prev]');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('第 1 / 2 页'));
  await page.close();
});

await step('a book opens on its own page', async () => {
  const page = await browser.newPage();
  await page.goto(base + '/', {waitUntil: 'load'});
  await typeAndWait(page, '西游');
  await Promise.all([page.waitForNavigation(), page.click('#results h2 a')]);
  assert.ok(page.url().endsWith('/book/B1'), page.url());
  const text = await page.$eval('article.book', (e) => e.textContent);
  assert.ok(text.includes('西游记') && text.includes('吴承恩') && text.includes('在架'), text);
  await page.close();
});

await step('the keyboard alone finds and opens a book', async () => {
  const page = await browser.newPage();
  await page.goto(base + '/', {waitUntil: 'load'});
  for (let i = 0; i < 5 && !(await page.evaluate(() => document.activeElement.id === 'q')); ++i)
    await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'q');
  await page.keyboard.type('西游');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#results h2 a'));
  // Tab past the options and the button to the first result.
  for (let i = 0; i < 6 && !(await page.evaluate(() => !!document.activeElement.closest('#results'))); ++i)
    await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => !!document.activeElement.closest('#results')));
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  assert.ok(page.url().includes('/book/'), page.url());
  await page.close();
});

await step('the phone width shows everything without sideways scrolling', async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1});
  await page.goto(base + '/?q=' + encodeURIComponent('红楼'), {waitUntil: 'load'});
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390),
            'scrollWidth ' + await page.evaluate(() => document.documentElement.scrollWidth));
  const box = await page.$eval('#q', (e) => e.getBoundingClientRect().width);
  assert.ok(box > 150, 'box width ' + box);
  await page.screenshot({path: shots + '/phone.png', fullPage: true});
  await page.close();
});

await step('without JavaScript the server renders results and paging', async () => {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(base + '/', {waitUntil: 'load'});
  await page.type('#q', '丛书');
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  assert.match(await statusText(page), /共 25 本，第 1 \/ 2 页/);
  await Promise.all([page.waitForNavigation(), page.click('#pages a[rel=next]')]);
  assert.equal((await resultTitles(page)).length, 5);
  await page.close();
});

await step('no serious or critical accessibility violation', async () => {
  for (const address of ['/', '/?q=' + encodeURIComponent('丛书'), '/?q=' + encodeURIComponent('水浒'),
                         '/book/B1', '/book/none']) {
    const page = await browser.newPage();
    // axe-core is put into the page by the test, which the page's own
    // policy (scripts from the server only) would refuse.
    await page.setBypassCSP(true);
    await page.goto(base + address, {waitUntil: 'load'});
    await page.evaluate(axeSource);
    const result = await page.evaluate(() => axe.run(document));
    const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(bad.map((v) => v.id + ': ' + v.nodes.map((n) => n.target).join(' ')), [],
                     address);
    await page.close();
  }
});

await browser.close();
if (failures.length) {
  console.log(failures.length + ' failed');
  process.exit(1);
}
