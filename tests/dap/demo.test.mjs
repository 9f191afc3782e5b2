// The demo as a developer debugs it from an editor: the player waits for the
// editor, which stops in the lobby's click handler when the demo clicks its
// Sparkle button, looks at `self` and the clicked widget, steps out,
// evaluates an expression and lets the game go on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { attach, build, detach, program, repo, scopes, start, tempDir, variables, timeout } from './harness.mjs';

const sources = join(repo, 'demo/lua');
const screens = join(sources, 'common/screens.lua');

// The line of the handler's body that finds the clicked button's action.
function handlerLine() {
  const lines = readFileSync(screens, 'utf8').split('\n');
  const at = lines.findIndex((l) => l.startsWith('function lobbyScreen:onClick('));
  assert.ok(at >= 0, 'the lobby click handler is in common/screens.lua');
  return at + 3;  // its lines are 1-based: the header, the count, then this
}

test('an editor stops in the lobby click handler of the running demo', { timeout: 4 * timeout }, async (t) => {
  const out = tempDir(t);
  execFileSync('bash', [join(repo, 'demo/run.sh'), build, '--build-only'], {
    env: { ...process.env, HOLMFAST_DEMO_OUT: out }, stdio: ['ignore', 'ignore', 'inherit'],
  });
  const server = start(t, program('holmfast-server'), ['--port', '0', '--demo']);
  const [, gamePort] = await server.waitFor(/listening on 127\.0\.0\.1:(\d+)/);
  const player = start(t, program('holmfast-player'), [
    '--package', join(out, 'desktop/package'), '--data', join(out, 'desktop/data'), '--headless',
    '--seconds', '120', '--debug-port', '0', '--debug-wait', '--source-root', sources,
  ], { HOLMFAST_DEMO_PORT: gamePort, HOLMFAST_DEMO_SHOTS: join(out, 'shot') });

  const { dc, capabilities } = await attach(t, player);
  for (const capability of ['supportsConditionalBreakpoints', 'supportsHitConditionalBreakpoints',
    'supportsLogPoints', 'supportsSetVariable', 'supportsLoadedSourcesRequest'])
    assert.equal(capabilities[capability], true, capability);
  const line = handlerLine();
  const set = await dc.setBreakpointsRequest({ source: { path: screens }, breakpoints: [{ line }] });
  assert.equal(set.body.breakpoints[0].verified, true);
  // Nothing of the game ran before the editor was configured.
  assert.doesNotMatch(player.output(), /demo: game\.Main/);
  const stoppedAt = dc.waitForEvent('stopped', 2 * timeout);
  await dc.configurationDoneRequest();

  const stopped = await stoppedAt;
  assert.equal(stopped.body.reason, 'breakpoint');
  const threadId = stopped.body.threadId;
  const trace = await dc.stackTraceRequest({ threadId });
  const top = trace.body.stackFrames[0];
  assert.equal(top.line, line);
  assert.equal(top.source.path, screens, 'the chunk "@common/screens.lua" is the file of --source-root');
  assert.match(top.name, /onClick/);

  const locals = await variables(dc, (await scopes(dc, top.id)).Locals.variablesReference);
  assert.equal(locals.self.type, 'table');
  const self = await variables(dc, locals.self.variablesReference);
  assert.equal(self.clicks.value, '1');
  assert.ok(self.actions.variablesReference > 0);
  const go = locals.go;
  assert.match(go.type, /GameObject$/);
  const widget = await variables(dc, go.variablesReference);
  assert.equal(widget.name.value, '"Sparkle"');
  assert.equal(widget.activeSelf.value, 'true');
  assert.ok(widget.transform.variablesReference > 0, 'the widget\'s transform expands');

  const stepped = dc.waitForEvent('stopped');
  await dc.stepOutRequest({ threadId });
  assert.equal((await stepped).body.reason, 'step');
  const outer = (await dc.stackTraceRequest({ threadId })).body.stackFrames[0];
  assert.doesNotMatch(outer.name, /onClick/);
  assert.ok(trace.body.totalFrames > (await dc.stackTraceRequest({ threadId })).body.totalFrames);

  const evaluated = await dc.evaluateRequest({ expression: 'go.name .. " " .. lobbyScreen.clicks', frameId: outer.id, context: 'watch' });
  assert.equal(evaluated.body.result, '"Sparkle 1"');

  await dc.continueRequest({ threadId });
  await player.waitFor(/demo: sparkles playing/);
  await detach(dc);
  player.child.kill('SIGTERM');
  assert.equal(await player.exited, 0);
});
