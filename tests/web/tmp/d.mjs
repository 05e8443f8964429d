import { launchBrowser, serveSite } from '../harness.mjs';
const site = await serveSite('/work/wt16/build/native/web');
const browser = await launchBrowser();
const context = await browser.newContext({ viewport: { width: 300, height: 200 }, deviceScaleFactor: 2 });
const page = await context.newPage();
page.on('console', (m) => console.log('console', m.type(), m.text()));
await page.goto(site.url);
await page.waitForFunction(() => document.title.endsWith('%'));
console.log(await page.evaluate(() => new Promise((resolve) => {
  const c = document.getElementById('client');
  new ResizeObserver((e) => resolve(JSON.stringify([devicePixelRatio, c.width, c.getBoundingClientRect().width, e[0].devicePixelContentBoxSize?.[0]?.inlineSize, e[0].contentBoxSize?.[0]?.inlineSize]))).observe(c, { box: 'device-pixel-content-box' });
})));
await browser.close(); await site.stop();
