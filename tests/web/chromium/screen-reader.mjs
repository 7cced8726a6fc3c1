import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options } from './session.mjs';

// For screen readers: the canvas is an application with a name, the live region beside it says
// what the screen shows as it changes, the taskbar's buttons and the clock are a list, and, once the canvas is
// reached by the keyboard (Tab, as a screen reader reaches it), F2 and F3 work the pointer.
test('a screen reader finds the desktop named, hears what it shows, and works it by keys', async () => {
  const { context, page: reader } = await openPage(browser, options.url);
  const said = () => reader.$eval('#said', (region) => [...region.children].map((p) => p.textContent));
  const hears = (line) => reader.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  await hears('Taskbar: Run, Programs, Control Panel, Shutdown.');

  const cdp = await context.newCDPSession(reader);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const named = (role, name) => nodes.filter((n) => !n.ignored && n.role?.value === role &&
                                                   n.name?.value === name);
  assert.equal(named('application', 'Desk16 desktop').length, 1,
               nodes.filter((n) => !n.ignored).map((n) => `${n.role?.value} ${n.name?.value}`).join('\n'));
  const [list] = named('list', 'Taskbar');
  assert.ok(list, 'no list named Taskbar');
  const items = nodes.filter((n) => list.childIds.includes(n.nodeId));
  assert.deepEqual(items.map((n) => n.role.value), Array(5).fill('listitem'));
  for (const name of ['Run', 'Programs', 'Control Panel', 'Shutdown', 'Clock: 1:07 PM.']) {
    assert.equal(named('button', name).length, 1, `no button ${name}`);
  }
  const live = nodes.find((n) => n.role?.value === 'log');
  assert.equal(live?.properties?.find((p) => p.name === 'live')?.value.value, 'polite');
  const clipped = await reader.$eval('#said', (region) => region.getBoundingClientRect().width);
  assert.ok(clipped <= 1, `the live region is ${clipped} px wide: it is to be heard, not seen`);

  const run = await pagePoint(reader, 20, 467);
  await reader.mouse.click(run.x, run.y);
  await hears('Run. Type The Name Of The Program You Wish To Run, And Press Enter. ' +
              'Press ESC To Cancel. OK. Cancel.');
  await hears('Text field, empty.');
  // Reached by a click, the canvas leaves F2 to the desktop (which does nothing with it).
  await reader.keyboard.press('F2');
  await reader.keyboard.press('Escape');
  await hears('Run closed, nothing typed.');
  assert.ok(!(await said()).includes('Run, button.'), (await said()).join('\n'));
  await context.close();

  const { context: keyed, page: keys } = await openPage(browser, options.url);
  await keys.waitForFunction(() => document.getElementById('taskbar').childElementCount === 5,
                             null, { timeout: kSettleMs });
  for (let i = 0; i < 5 && !(await keys.evaluate(() => document.activeElement?.id === 'screen')); i++) {
    await keys.keyboard.press('Tab');
  }
  assert.equal(await keys.evaluate(() => document.activeElement?.id), 'screen');
  const keyHears = (line) => keys.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  await keys.keyboard.press('F2');
  await keyHears('Run, button.');
  await keys.keyboard.press('F3');
  await keyHears('Text field, empty.');
  await keys.keyboard.type('ab');
  await keyHears('b');
  await keys.keyboard.press('Enter');
  await keyHears('Run closed, name kept: ab.');
  await keyed.close();
});

// The taskbar as a screen reader works it: each button found in the accessibility tree by its
// role and name, and pressed there (focused, then Enter), with no pointer at all. The desktop
// answers each press as it answers the keyboard pointer's: the Run dialog takes the keys typed
// next, Control Panel is held until pressed again (or until another button is), the clock
// switches to the date and its button's name with it, and Shutdown ends the system.
test('the taskbar\'s buttons pressed in the accessibility tree work the desktop', async () => {
  const { context, page: reader } = await openPage(browser, options.url);
  const cdp = await context.newCDPSession(reader);
  const hears = (line) => reader.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  const press = async (name) => {
    await cdp.send('Accessibility.enable');
    const { nodes } = await cdp.send('Accessibility.queryAXTree', { accessibleName: name, role: 'button',
      backendNodeId: (await cdp.send('DOM.getDocument')).root.backendNodeId });
    assert.equal(nodes.length, 1, `${nodes.length} buttons named ${name}`);
    await cdp.send('DOM.focus', { backendNodeId: nodes[0].backendDOMNodeId });
    await reader.keyboard.press('Enter');
  };
  const pressed = () => reader.$eval('#taskbar [aria-pressed]', (b) => b.getAttribute('aria-pressed'));
  await hears('Taskbar: Run, Programs, Control Panel, Shutdown.');

  await press('Run');
  await hears('Text field, empty.');
  assert.equal(await reader.evaluate(() => document.activeElement?.id), 'screen');
  await reader.keyboard.type('ab');
  await reader.keyboard.press('Enter');
  await hears('Run closed, name kept: ab.');

  await press('Control Panel');
  await hears('Button held.');
  await hears('Control Panel.');
  assert.equal(await pressed(), 'true');
  await press('Control Panel');
  await hears('Button released.');
  assert.equal(await pressed(), 'false');
  // Held, then another button pressed: let go first, where it was held.
  const heard = (line) => reader.$$eval('#said p', (said, l) => said.filter((p) => p.textContent === l).length, line);
  await press('Control Panel');
  await reader.waitForFunction(() => [...document.querySelectorAll('#said p')]
      .filter((p) => p.textContent === 'Button held.').length === 2, null, { timeout: kSettleMs });
  await press('Programs');
  await reader.waitForFunction(() => [...document.querySelectorAll('#said p')]
      .filter((p) => p.textContent === 'Button released.').length === 2, null, { timeout: kSettleMs });
  assert.equal(await pressed(), 'false');
  assert.equal(await heard('Button held.'), 2);

  await press('Clock: 1:07 PM.');
  await hears('Clock: 12-22-2026.');
  await reader.waitForFunction(() => document.getElementById('taskbar-clock').textContent ===
                               'Clock: 12-22-2026.', null, { timeout: kSettleMs });

  await press('Shutdown');
  await reader.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
  assert.equal(await reader.evaluate(() => desk16.endStatus), 0);
  await context.close();
});
