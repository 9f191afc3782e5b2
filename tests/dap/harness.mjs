// What the debugger's tests share: the programs of the build, started in
// the background with their output watched, and a stock DAP client
// connected to a player's debugger port.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DebugClient } from '@vscode/debugadapter-testsupport';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const build = resolve(process.env.HOLMFAST_BUILD ?? join(repo, 'build'));
export const program = (name) => join(build, 'apps', name);
// Generous: the players draw with a software rasteriser on a shared machine.
export const timeout = 60000;

export function tempDir(t) {
  const dir = mkdtempSync(join(tmpdir(), 'holmfast-dap-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// A program in the background; its output kept, waited on by pattern.
export function start(t, file, args, env = {}) {
  const child = spawn(file, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const waiters = [];
  const take = (chunk) => {
    output += chunk;
    if (process.env.HOLMFAST_DAP_VERBOSE) process.stderr.write(chunk);
    for (const w of [...waiters]) {
      const m = output.match(w.pattern);
      if (m) {
        waiters.splice(waiters.indexOf(w), 1);
        clearTimeout(w.timer);
        w.resolve(m);
      }
    }
  };
  child.stdout.setEncoding('utf8').on('data', take);
  child.stderr.setEncoding('utf8').on('data', take);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    if (process.env.HOLMFAST_DAP_VERBOSE) process.stderr.write(`${file} exited: ${code} ${signal}\n`);
    resolve(code);
  }));
  t.after(() => {
    if (child.exitCode === null) child.kill('SIGKILL');
  });
  return {
    child,
    exited,
    output: () => output,
    waitFor(pattern, ms = timeout) {
      const m = output.match(pattern);
      if (m) return Promise.resolve(m);
      return new Promise((resolve, reject) => {
        const w = { pattern, resolve };
        w.timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no ${pattern} in the output of ${file}:\n${output}`));
        }, ms);
        waiters.push(w);
      });
    },
  };
}

// A player with its debugger on a free port, and a client attached to it
// that has initialized; `configure` runs before configurationDone.
export async function attach(t, player) {
  const [, port] = await player.waitFor(/debugger: listening on 127\.0\.0\.1:(\d+)/);
  const dc = new DebugClient('holmfast-player', '', 'holmfast');
  dc.defaultTimeout = timeout;
  await dc.start(Number(port));
  // The player closes the connection after a disconnect: a client that
  // detached has nothing left to stop.
  // A failed test's client may have no player left to answer.
  t.after(() => dc.detached ? undefined
    : Promise.race([dc.stop().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 1000))]));
  const initialized = dc.waitForEvent('initialized');
  const response = await dc.initializeRequest({
    adapterID: 'holmfast', linesStartAt1: true, columnsStartAt1: true, pathFormat: 'path',
  });
  await initialized;
  await dc.attachRequest({});
  return { dc, capabilities: response.body };
}

export async function detach(dc) {
  await dc.disconnectRequest({});
  dc.detached = true;
}

// The variables of a reference, by name.
export async function variables(dc, variablesReference) {
  const { body } = await dc.variablesRequest({ variablesReference });
  return Object.fromEntries(body.variables.map((v) => [v.name, v]));
}

// The scopes of a frame, by name.
export async function scopes(dc, frameId) {
  const { body } = await dc.scopesRequest({ frameId });
  return Object.fromEntries(body.scopes.map((s) => [s.name, s]));
}
