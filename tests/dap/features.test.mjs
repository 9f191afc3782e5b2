// The debugger's features, one session against a small game: exception
// filters (an error the game catches, a timer's error the host catches),
// conditions, hit counts and log points, threads of the host's waits,
// varargs, setVariable and evaluation (also assignments), stepping into
// another file, pause, and a client that goes away.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { attach, detach, program, repo, scopes, start, tempDir, variables, timeout } from './harness.mjs';

const sources = join(repo, 'tests/dap/game');
const gameLua = join(sources, 'game.lua');
const helperLua = join(sources, 'common/helper.lua');
// The line of a file marked with "-- MARK".
const line = (file, mark) => readFileSync(file, 'utf8').split('\n').findIndex((l) => l.endsWith(`-- ${mark}`)) + 1;

function makePackage(dir) {
  const streaming = join(dir, 'package/StreamingAssets');
  mkdirSync(streaming, { recursive: true });
  writeFileSync(join(streaming, 'version.json'), '{"version":"1.0.0"}');
  execFileSync(program('holmfast-pack'), ['bundle', 'lua', sources, join(streaming, 'lua')]);
  return join(dir, 'package');
}

test('a session against a small game', { timeout: 4 * timeout }, async (t) => {
  const dir = tempDir(t);
  const player = start(t, program('holmfast-player'), [
    '--package', makePackage(dir), '--data', join(dir, 'data'), '--headless', '--seconds', '300',
    '--debug-port', '0', '--debug-wait', '--source-root', sources,
  ]);
  const { dc } = await attach(t, player);
  const output = [];
  dc.on('output', (event) => output.push(event.body.output));
  const stopped = () => dc.waitForEvent('stopped');

  await dc.setExceptionBreakpointsRequest({ filters: ['uncaught', 'raised'] });
  const tick = line(gameLua, 'TICK');
  await dc.setBreakpointsRequest({
    source: { path: gameLua },
    breakpoints: [{ line: tick, condition: 'state.frames >= 3', hitCondition: '2' }],
  });
  await dc.setBreakpointsRequest({ source: { path: helperLua }, breakpoints: [{ line: line(helperLua, 'NOTE'), logMessage: 'note {n}' }] });
  let next = stopped();
  await dc.configurationDoneRequest();

  // An error the game raises and catches itself.
  let event = await next;
  assert.equal(event.body.reason, 'exception');
  assert.match((await dc.exceptionInfoRequest({ threadId: 1 })).body.description, /on purpose/);
  next = stopped();
  await dc.continueRequest({ threadId: 1 });

  // The tick's breakpoint counts only the frames its condition holds in: it
  // stops the second time, at frame 4; the log point printed each frame.
  event = await next;
  assert.equal(event.body.reason, 'breakpoint');
  let frames = (await dc.stackTraceRequest({ threadId: 1 })).body.stackFrames;
  assert.equal(frames[0].line, tick);
  const evaluate = async (expression, frameId = frames[0].id, context = 'watch') =>
    (await dc.evaluateRequest({ expression, frameId, context })).body.result;
  assert.equal(await evaluate('state.frames'), '4');
  assert.deepEqual(output.filter((o) => o.startsWith('note')), ['note 1\n', 'note 2\n', 'note 3\n']);
  // Stopped, the game's frames do not go on.
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await evaluate('state.frames'), '4');

  // The coroutine waiting on the host is a thread, with its frames and varargs.
  const threads = (await dc.threadsRequest()).body.threads;
  const walker = threads.find((th) => th.name.includes(`game.lua:${line(gameLua, 'WALK')}`));
  assert.ok(walker, JSON.stringify(threads));
  const walkerFrames = (await dc.stackTraceRequest({ threadId: walker.id })).body.stackFrames;
  const walkFrame = walkerFrames.find((f) => f.source?.path === gameLua);
  assert.equal(walkFrame.line, line(gameLua, 'WALK'));
  const walkScopes = await scopes(dc, walkFrame.id);
  const varargs = await variables(dc, walkScopes.Varargs.variablesReference);
  assert.equal(varargs['[1]'].value, '"first"');
  assert.equal(varargs['[2]'].value, '2');
  await dc.setVariableRequest({ variablesReference: walkScopes.Locals.variablesReference, name: 'steps', value: '100 + 1' });
  assert.equal(await evaluate('steps', walkFrame.id), '101');

  // An assignment in the REPL reaches the game; upvalues are a scope of their own.
  await evaluate('state = { frames = state.frames, label = "replaced" }', frames[0].id, 'repl');
  assert.equal(await evaluate('state.label'), '"replaced"');
  await evaluate('state.label = "changed"', frames[0].id, 'repl');
  const upvalues = await variables(dc, (await scopes(dc, frames[0].id)).Upvalues.variablesReference);
  assert.equal((await variables(dc, upvalues.state.variablesReference)).label.value, '"changed"');
  await dc.setVariableRequest({ variablesReference: upvalues.state.variablesReference, name: 'label', value: '"set"' });
  assert.equal(await evaluate('state.label'), '"set"');
  await assert.rejects(evaluate('nosuch.field'), /attempt to index/);

  const loaded = (await dc.customRequest('loadedSources')).body.sources.map((s) => s.path);
  assert.ok(loaded.includes(gameLua) && loaded.includes(helperLua), JSON.stringify(loaded));

  // Into the helper, in another file.
  next = stopped();
  await dc.stepInRequest({ threadId: 1 });
  assert.equal((await next).body.reason, 'step');
  frames = (await dc.stackTraceRequest({ threadId: 1 })).body.stackFrames;
  assert.equal(frames[0].source.path, helperLua);
  assert.equal(frames[0].line, line(helperLua, 'NOTE'));

  // Without breakpoints, the timer's error the host catches stops the game.
  await dc.setBreakpointsRequest({ source: { path: gameLua }, breakpoints: [] });
  await dc.setBreakpointsRequest({ source: { path: helperLua }, breakpoints: [] });
  next = stopped();
  await dc.continueRequest({ threadId: 1 });
  event = await next;
  assert.equal(event.body.reason, 'exception');
  assert.match(event.body.text, /attempt to index/);
  frames = (await dc.stackTraceRequest({ threadId: event.body.threadId })).body.stackFrames;
  assert.equal(frames[0].line, line(gameLua, 'FAIL'));
  assert.equal(frames[0].source.path, gameLua);

  // Pause stops wherever the game is next.
  await dc.setExceptionBreakpointsRequest({ filters: [] });
  await dc.continueRequest({ threadId: 1 });
  next = stopped();
  await dc.pauseRequest({ threadId: 1 });
  assert.equal((await next).body.reason, 'pause');
  await dc.continueRequest({ threadId: 1 });
  await detach(dc);
  player.child.kill('SIGTERM');
  assert.equal(await player.exited, 0);
});

test('a client that goes away while the game is stopped lets it go on', { timeout: 4 * timeout }, async (t) => {
  const dir = tempDir(t);
  const player = start(t, program('holmfast-player'), [
    '--package', makePackage(dir), '--data', join(dir, 'data'), '--headless', '--seconds', '300',
    '--debug-port', '0', '--debug-wait',
  ]);
  const { dc } = await attach(t, player);
  // Without --source-root the editor's path ends in the chunk's name.
  await dc.setBreakpointsRequest({ source: { path: gameLua }, breakpoints: [{ line: line(gameLua, 'TICK') }] });
  const next = dc.waitForEvent('stopped');
  await dc.configurationDoneRequest();
  assert.equal((await next).body.reason, 'breakpoint');
  assert.doesNotMatch(player.output(), /test: frames 30/);
  dc._socket.destroy();
  dc.detached = true;
  await player.waitFor(/test: frames 30/);
  await player.waitFor(/debugger: the client went away/);
  player.child.kill('SIGTERM');
  assert.equal(await player.exited, 0);
});
