// The system's browsers that the tests drive; scripts/deps installs both.
export const chromiumPath = process.env.WYRENO_CHROMIUM ?? '/usr/bin/chromium';
export const firefoxPath = process.env.WYRENO_FIREFOX ?? '/usr/bin/firefox-esr';
