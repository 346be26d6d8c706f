// The Debian package as a user gets it: built from this tree by the packaging script, installed with apt,
// checked file by file and with the desktop's own validators, started from its menu entry on a CSV file
// under a private X server, and purged again.
//
// It installs into this machine (as root, or through sudo): apt resolves the dependencies there, and the
// desktop database, the MIME defaults and gtk-launch look there, so that is where the package has to work
// and where a purge has to leave nothing behind. The package is purged whatever happens (the after hook,
// and handlers for Ctrl+C and SIGTERM), and a sheetlark package that was on the machine before is never
// touched: the test refuses to start.
//
// The menu entry starts the program without the automation switch, so the page cannot be asked how it is.
// What a user would do shows it instead: select all, copy, read the clipboard. First with the pointer
// resting on the window (the page's own text, which carries the sheet's row count once the sheet view is
// up), then with a click into the grid (the cells of the file).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, open, readFile, readlink, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { projectVersion } from '../../scripts/project_version.mjs';
import { fixtureDir, removeFixtureDir } from '../e2e/fixtures.mjs';
import { startXvfb, stop, waitFor } from '../e2e/harness.mjs';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const packageName = 'sheetlark';
const appId = 'app.sheetlark.Sheetlark';
const iconSizes = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const asRoot = process.getuid() === 0;

/** Runs a program to its end and resolves with its output; a program that is not installed fails by name. */
function run(command, args, { env = process.env, allowFailure = false, timeoutMs = 300000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => (stdout += chunk));
    child.stderr.setEncoding('utf8').on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error.code === 'ENOENT' ? new Error(`${command} is missing (scripts/install_deps.sh installs it)`) : error);
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      if (status !== 0 && !allowFailure) {
        reject(new Error(`${command} ${args.join(' ')} failed (${status ?? signal}):\n${stderr}${stdout}`));
      } else {
        resolve({ status, stdout, stderr });
      }
    });
  });
}

/** The same for a command that changes the system: directly as root, else through sudo. */
const admin = (args, options) => (asRoot ? run(args[0], args.slice(1), options) : run('sudo', args, options));
const aptGet = (...args) => ['env', 'DEBIAN_FRONTEND=noninteractive', 'apt-get', '--yes', '-o', 'DPkg::Lock::Timeout=300', ...args];

/** dpkg's state of the package ("installed", "config-files", ...), or '' when dpkg does not know it. */
async function packageState() {
  const { status, stdout } = await run('dpkg-query', ['-W', '-f=${db:Status-Status}', packageName], { allowFailure: true });
  return status === 0 && stdout !== 'not-installed' ? stdout : '';
}

/** Purges the package without waiting on anything else; for the signal handlers. */
function purgeNow() {
  const args = aptGet('purge', packageName);
  spawnSync(asRoot ? args[0] : 'sudo', asRoot ? args.slice(1) : args, { stdio: 'inherit' });
}

/** An environment with nothing of the user's desktop: settings, data and MIME choices live in `home`. */
function desktopEnv(home, extra = {}) {
  return {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    // No D-Bus session here: GTK keeps its settings in memory and does not look for the accessibility bus.
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    ...extra,
  };
}

/** The width and height a PNG file declares. */
async function pngSize(file) {
  const handle = await open(file);
  try {
    const { buffer } = await handle.read(Buffer.alloc(24), 0, 24, 0);
    assert.equal(buffer.subarray(1, 4).toString('latin1'), 'PNG', file);
    return [buffer.readUInt32BE(16), buffer.readUInt32BE(20)];
  } finally {
    await handle.close();
  }
}

/** Whether a process has ended. A zombie has: nobody may be left to reap a program gtk-launch started. */
async function hasEnded(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
  } catch {
    return true;
  }
}

/** The keys of the [Desktop Entry] group of a desktop file. */
function desktopEntry(text) {
  const entry = {};
  let inGroup = false;
  for (const line of text.split('\n')) {
    if (line.startsWith('[')) inGroup = line === '[Desktop Entry]';
    else if (inGroup && line.includes('=')) entry[line.slice(0, line.indexOf('='))] = line.slice(line.indexOf('=') + 1);
  }
  return entry;
}

describe('Debian package', () => {
  let version;
  let deb;
  let dir;
  let installed = false;
  let installedFiles = [];
  const onSignal = (signal) => {
    if (installed) purgeNow();
    process.exit(signal === 'SIGINT' ? 130 : 143);
  };

  before(async () => {
    const earlier = await packageState();
    if (earlier) {
      throw new Error(
        `a ${packageName} package is already on this machine (${earlier}); this test installs and purges its own, ` +
          `so remove that one first: apt-get purge ${packageName}`,
      );
    }
    dir = await fixtureDir();
    version = projectVersion();
    const arch = (await run('dpkg', ['--print-architecture'])).stdout.trim();
    await run(path.join(repoRoot, 'scripts/package.sh'), [], { timeoutMs: 30 * 60000 });
    deb = path.join(repoRoot, 'build/release', `${packageName}_${version}_${arch}.deb`);

    process.on('SIGINT', onSignal);
    process.on('SIGTERM', onSignal);
    installed = true;
    // Without the recommended Japanese font, which would stay behind after the purge.
    await admin(aptGet('install', '--no-install-recommends', deb));
    const listed = (await run('dpkg-query', ['-L', packageName])).stdout.split('\n').filter(Boolean);
    for (const file of listed) if (!(await stat(file)).isDirectory()) installedFiles.push(file);
  });

  after(async () => {
    try {
      if (installed && (await packageState())) await admin(aptGet('purge', packageName));
    } finally {
      process.off('SIGINT', onSignal);
      process.off('SIGTERM', onSignal);
      await removeFixtureDir(dir);
    }
  });

  it('installs the program, its menu entry, metadata, icons and documents, and nothing else', async () => {
    const icons = iconSizes.map((n) => `/usr/share/icons/hicolor/${n}x${n}/apps/${appId}.png`);
    const expected = [
      '/usr/bin/sheetlark',
      `/usr/share/applications/${appId}.desktop`,
      `/usr/share/metainfo/${appId}.metainfo.xml`,
      `/usr/share/icons/hicolor/scalable/apps/${appId}.svg`,
      ...icons,
      '/usr/share/man/man1/sheetlark.1.gz',
      '/usr/share/doc/sheetlark/copyright',
      '/usr/share/doc/sheetlark/changelog.gz',
    ];
    assert.deepEqual([...installedFiles].sort(), [...expected].sort());

    for (const [i, icon] of icons.entries()) assert.deepEqual(await pngSize(icon), [iconSizes[i], iconSizes[i]], icon);

    const { stdout } = await run('/usr/bin/sheetlark', ['--version']);
    assert.equal(stdout, `Sheetlark ${version}\n`);
  });

  it('has no lintian errors', async (t) => {
    const { status, stdout, stderr } = await run('lintian', ['--fail-on', 'error', deb], { allowFailure: true });
    const tags = stdout.trim();
    t.diagnostic(`lintian: ${tags || 'no tags'}`);
    assert.equal(status, 0, `lintian found errors:\n${tags}\n${stderr}`);
  });

  it('depends on exactly the packages of the libraries the program links', async () => {
    const binary = '/usr/bin/sheetlark';
    const linked = [...(await run('readelf', ['-d', binary])).stdout.matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map(
      (m) => m[1],
    );
    assert.ok(linked.includes('libwebkit2gtk-4.1.so.0'), `linked libraries: ${linked.join(', ')}`);

    // A library linked but never called would still become a dependency.
    const unused = (await run('ldd', ['-u', '-r', binary], { allowFailure: true })).stdout
      .split('\n')
      .filter((line) => /^\s+\//.test(line))
      .map((line) => line.trim());
    assert.deepEqual(unused, [], 'libraries linked but not used');

    const arch = (await run('dpkg', ['--print-architecture'])).stdout.trim();
    const depends = (await run('dpkg-query', ['-W', '-f=${Depends}', packageName])).stdout
      .split(',')
      .map((item) => item.trim().split(/\s|\(/)[0]);
    const provided = new Set();
    for (const dependency of depends) {
      const files = (await run('dpkg-query', ['-L', `${dependency}:${arch}`])).stdout.split('\n');
      const libraries = linked.filter((soname) => files.some((file) => path.basename(file) === soname));
      assert.notDeepEqual(libraries, [], `${dependency} is a dependency, but the program links none of its libraries`);
      libraries.forEach((soname) => provided.add(soname));
    }
    assert.deepEqual(
      linked.filter((soname) => !provided.has(soname)),
      [],
      `linked libraries no dependency provides (Depends: ${depends.join(', ')})`,
    );
  });

  it('has a menu entry and metadata the freedesktop validators accept, for this version', async (t) => {
    const desktopFile = `/usr/share/applications/${appId}.desktop`;
    const validated = await run('desktop-file-validate', [desktopFile], { allowFailure: true });
    assert.deepEqual([validated.status, validated.stdout + validated.stderr], [0, '']);

    const metainfo = `/usr/share/metainfo/${appId}.metainfo.xml`;
    const appstream = await run('appstreamcli', ['validate', '--no-net', '--pedantic', metainfo], { allowFailure: true });
    t.diagnostic(`appstreamcli: ${appstream.stdout.trim()}`);
    assert.equal(appstream.status, 0, appstream.stdout + appstream.stderr);

    const text = await readFile(desktopFile, 'utf8');
    const entry = desktopEntry(text);
    // %F: one program for all the files chosen together, each file a sheet.
    assert.equal(entry.Exec, 'sheetlark %F');
    assert.equal(entry.Icon, appId);
    assert.ok(entry.MimeType.split(';').includes('text/csv'), entry.MimeType);
    assert.ok(!text.includes('--automation'), 'the menu entry must not allow automation');

    const release = (await readFile(metainfo, 'utf8')).match(/<release version="([^"]+)"/)[1];
    assert.equal(release, version, 'the newest release in the metadata');
    const changelog = gunzipSync(await readFile('/usr/share/doc/sheetlark/changelog.gz')).toString('utf8');
    assert.match(changelog.split('\n')[0], new RegExp(`^sheetlark \\(${version.replaceAll('.', '\\.')}\\) `));
  });

  it('opens CSV files by default once the desktop database is updated', async () => {
    await admin(['update-desktop-database', '/usr/share/applications']);
    const { stdout } = await run('xdg-mime', ['query', 'default', 'text/csv'], { env: desktopEnv(dir) });
    assert.equal(
      stdout.trim(),
      `${appId}.desktop`,
      'the default for text/csv (another program on this machine may claim CSV files first)',
    );
  });

  it('starts from its menu entry on a CSV file and shows the file as a sheet', async () => {
    const csv = path.join(dir, 'birds.csv');
    await writeFile(csv, 'name,bird\nlark,ひばり\nswift,つばめ\n');
    const cells = 'name\tbird\nlark\tひばり\nswift\tつばめ';
    const home = path.join(dir, 'home');
    await mkdir(home);

    const { xvfb, display } = await startXvfb();
    const env = desktopEnv(home, { DISPLAY: display });
    const log = path.join(dir, 'program.log');
    let pid;
    try {
      // The program inherits the launcher's output; it goes to a file so a failure can show it.
      const logFile = await open(log, 'w');
      const launcher = spawn('gtk-launch', [appId, csv], { env, stdio: ['ignore', logFile.fd, logFile.fd] });
      const [status] = await new Promise((resolve, reject) => {
        launcher.on('error', (error) =>
          reject(error.code === 'ENOENT' ? new Error('gtk-launch is missing (scripts/install_deps.sh installs it)') : error),
        );
        launcher.on('exit', (...result) => resolve(result));
      });
      await logFile.close();
      assert.equal(status, 0, `gtk-launch failed: ${await readFile(log, 'utf8')}`);

      const xdotool = (...args) => run('xdotool', args, { env });
      const programLog = async () => `\nprogram output:\n${await readFile(log, 'utf8')}`;
      const title = `Sheetlark v${version}`;
      const window = await waitFor(
        async () => (await xdotool('search', '--onlyvisible', '--name', `^${title.replaceAll('.', '\\.')}$`)).stdout.split('\n')[0],
        { what: `a window titled "${title}"`, timeoutMs: 30000, intervalMs: 200 },
      ).catch(async (error) => assert.fail(error.message + (await programLog())));

      // Docks find the menu entry of a running window by its WM_CLASS.
      const wmClass = desktopEntry(await readFile(`/usr/share/applications/${appId}.desktop`, 'utf8')).StartupWMClass;
      const sameClass = (await xdotool('search', '--classname', `^${wmClass}$`)).stdout.split('\n');
      assert.ok(sameClass.includes(window), `the window's WM_CLASS is the menu entry's StartupWMClass (${wmClass})`);

      pid = Number((await xdotool('getwindowpid', window)).stdout.trim());
      assert.equal(await readlink(`/proc/${pid}/exe`), '/usr/bin/sheetlark');
      const argv = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').slice(0, -1);
      assert.deepEqual(argv.slice(1), [csv], 'the program is given the file and nothing else');

      const clipboard = async () => (await run('xclip', ['-o', '-selection', 'clipboard'], { env, timeoutMs: 5000 })).stdout;
      // Selecting and copying again is harmless, so each try does both; a try whose keys or click reached
      // the window before it was ready simply shows the old clipboard. Tries are further apart than a
      // double click, which would open a cell's editor.
      const copyUntil = (what, act, settled) =>
        waitFor(
          async () => {
            await act();
            const text = (await clipboard()).replaceAll('\r\n', '\n').replace(/\n$/, '');
            if (!settled(text)) throw new Error(`the clipboard holds ${JSON.stringify(text)}`);
            return true;
          },
          { what, timeoutMs: 30000, intervalMs: 500 },
        ).catch(async (error) => assert.fail(error.message + (await programLog())));

      // Before the sheet view is up the welcome screen could be under the pointer, so no click yet.
      await copyUntil(
        'the page to count the 3 rows of the sheet (select all and copy, pointer on the window)',
        () => xdotool('mousemove', '--window', window, '400', '300', 'key', 'ctrl+a', 'ctrl+c'),
        (text) => text.includes('全 3 件'),
      );
      await copyUntil(
        'the grid to hold the cells of the file (click into the grid, select all and copy)',
        () => xdotool('mousemove', '--window', window, '400', '300', 'click', '1', 'key', 'ctrl+a', 'ctrl+c'),
        (text) => text === cells,
      );
    } finally {
      if (pid) {
        process.kill(pid, 'SIGTERM');
        await waitFor(() => hasEnded(pid), { what: `the program (${pid}) to end` });
      }
      await stop(xvfb);
    }
  });

  it('is purged without leaving anything behind', async () => {
    await admin(aptGet('purge', packageName));
    assert.equal(await packageState(), '');
    assert.deepEqual(
      installedFiles.filter((file) => existsSync(file)),
      [],
      'files left after the purge',
    );
    // The desktop database is rebuilt by desktop-file-utils' trigger; "Open with" must not offer a program
    // that is gone.
    const cache = '/usr/share/applications/mimeinfo.cache';
    if (existsSync(cache)) assert.ok(!(await readFile(cache, 'utf8')).includes(appId), `${cache} still names ${appId}`);
  });
});
