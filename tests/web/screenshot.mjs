// Opens the site in headless Chromium, waits for the first paint, saves a
// PNG screenshot of the page, ends the program with Escape and prints the
// screenshot's path and the program's exit code (scripts/run --web without
// a display). "phone" takes a 390 x 844 touch screen at device scale 2, its
// touch controls shown, and "phone-landscape" the same phone held sideways.
//   node screenshot.mjs URL FILE [WIDTH HEIGHT | phone | phone-landscape]
import { launchBrowser, watchedPage } from './harness.mjs';

const [url, file, width = '800', height = '600'] = process.argv.slice(2);
if (!url || !file) {
  console.error('usage: screenshot.mjs URL FILE [WIDTH HEIGHT | phone | phone-landscape]');
  process.exit(64);
}
const phones = {
  phone: { width: 390, height: 844 },
  'phone-landscape': { width: 844, height: 390 },
};
const phone = phones[width];
const screen = phone
  ? { viewport: phone, deviceScaleFactor: 2, hasTouch: true, isMobile: true }
  : { viewport: { width: Number(width), height: Number(height) } };

const browser = await launchBrowser();
let status = 1;
try {
  const watched = await watchedPage(browser, screen);
  const { page } = watched;
  await page.goto(url);
  if (phone) {
    await page.touchscreen.tap(10, 10);  // touch controls show at the first touch, if not before
  }
  // The title stays "Wyřeno" until the end of the first paint.
  await page.waitForFunction(() => document.title.endsWith('%'), null, { timeout: 60_000 });
  await page.screenshot({ path: file, scale: 'device' });
  console.log(`screenshot: ${file}`);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('notice').dataset.exitCode !== undefined,
    null, { timeout: 5_000 });
  status = Number(await page.evaluate(() => document.getElementById('notice').dataset.exitCode));
  console.log(`exit code: ${status}`);
  await watched.close();
  for (const problem of watched.problems) {
    console.error(problem);
  }
  if (watched.problems.length > 0) {
    status = 1;
  }
} finally {
  await browser.close();
}
process.exit(status);
