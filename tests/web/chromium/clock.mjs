import { test } from 'node:test';
import { canvasOf, openPage, pagePoint } from '../harness.mjs';
import { browser, options, waitForShot } from './session.mjs';

// The page reads the local time to the hundredth: with the page's clock held at each instant,
// the taskbar's time and then its date are the headless shots made with that reading
// (run-browser-test makes clock-N.png and clock-N-date.png). The instants sit where the desktop
// rounds the seconds up (.49 stays, .50 goes up a minute, and at the year's end a day), in UTC and
// in a zone half an hour off the hour.
const kClockInstants = [
  { at: '2026-12-22T13:07:59.499Z', zone: 'UTC', reading: '13:07:59.49 12-22-2026' },
  { at: '2026-12-22T13:07:59.500Z', zone: 'UTC', reading: '13:07:59.50 12-22-2026' },
  { at: '2026-12-22T13:07:59.509Z', zone: 'Asia/Kolkata', reading: '18:37:59.50 12-22-2026' },
  { at: '2026-12-31T23:59:59.500Z', zone: 'UTC', reading: '23:59:59.50 12-31-2026' },
];
kClockInstants.forEach(({ at, zone }, i) => {
  test(`the page reads the local time to the hundredth: ${at} in ${zone}`, async () => {
    const { context, page: held } = await openPage(browser, options.url,
      { at: new Date(at), timezoneId: zone });
    await waitForShot(held, `clock-${i + 1}`, canvasOf);
    const clock = await pagePoint(held, 580, 467);
    await held.mouse.click(clock.x, clock.y);
    await waitForShot(held, `clock-${i + 1}-date`, canvasOf);
    await context.close();
  });
});
