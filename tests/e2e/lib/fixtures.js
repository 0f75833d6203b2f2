// Fixture files made at test time with real tools where the machine has them.
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import net from 'node:net';
import path from 'node:path';

export function have(tool) {
  return spawnSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' }).status === 0;
}

export function writeText(dir, name, text = 'Kelvara fixture text.\n') {
  const file = path.join(dir, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return file;
}

export function writeRandom(dir, name, size) {
  const file = path.join(dir, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, crypto.randomBytes(size));
  return file;
}

// A PDF of a few MB: LibreOffice converts a noisy picture when it is installed,
// otherwise a synthetic file with a PDF header and random bytes.
export function makePdf(dir, name = 'doc.pdf') {
  const file = path.join(dir, name);
  const office = ['libreoffice', 'soffice'].find(have);
  if (office && have('convert')) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvara-pdf-'));
    try {
      const png = path.join(work, 'noise.png');
      execFileSync('convert', ['-size', '1400x1400', 'xc:', '+noise', 'Random', png]);
      execFileSync(
        office,
        [`-env:UserInstallation=file://${work}/profile`, '--headless', '--convert-to', 'pdf', '--outdir', work, png],
        { stdio: 'ignore', timeout: 120000 },
      );
      fs.copyFileSync(path.join(work, 'noise.pdf'), file);
      return file;
    } catch {
      /* fall back to the synthetic file */
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from('%PDF-1.4\n'), crypto.randomBytes(3 * 1024 * 1024)]));
  return file;
}

// A mono 16-bit WAV of `seconds`, a 440 Hz tone, written with python3's wave module.
export function makeWav(dir, name = 'tone.wav', seconds = 2) {
  const file = path.join(dir, name);
  const script = `
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    n = int(rate * float(sys.argv[2]))
    w.writeframes(b''.join(struct.pack('<h', int(8000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(n)))
`;
  execFileSync('/usr/bin/python3', ['-c', script, file, String(seconds)]);
  return file;
}

// A one-second VP8 WebM from ffmpeg, or GStreamer's command line; null when neither exists.
export function makeWebm(dir, name = 'clip.webm') {
  const file = path.join(dir, name);
  if (have('ffmpeg')) {
    execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=25:duration=1',
      '-c:v', 'libvpx', file], { timeout: 60000 });
    return file;
  }
  if (have('gst-launch-1.0')) {
    execFileSync('gst-launch-1.0', ['-q', 'videotestsrc', 'num-buffers=25', '!',
      'video/x-raw,width=160,height=120,framerate=25/1', '!', 'vp8enc', '!', 'webmmux', '!',
      'filesink', `location=${file}`], { timeout: 60000 });
    return file;
  }
  return null;
}

export function makeFifo(dir, name = 'pipe') {
  const file = path.join(dir, name);
  execFileSync('mkfifo', [file]);
  return file;
}

// The capture desktop entry: default for https, mailto and text/plain; each
// launch appends its argument to $CAPTURE_LOG. Answers the log path.
export function installCapture(home) {
  const apps = path.join(home.env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(
    path.join(apps, 'capture.desktop'),
    `[Desktop Entry]
Type=Application
Name=Capture
Exec=sh -c 'printf "%%s\\\\n" "$1" >> "$CAPTURE_LOG"' sh %u
MimeType=x-scheme-handler/https;x-scheme-handler/mailto;text/plain;
NoDisplay=true
`,
  );
  fs.mkdirSync(home.env.XDG_CONFIG_HOME, { recursive: true });
  fs.writeFileSync(
    path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    `[Default Applications]
x-scheme-handler/https=capture.desktop
x-scheme-handler/mailto=capture.desktop
text/plain=capture.desktop
`,
  );
  const log = path.join(home.run, 'capture.log');
  home.env.CAPTURE_LOG = log;
  return log;
}

export function readLines(file) {
  try {
    return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// A loopback listener standing in for the web: it counts connections and answers nothing.
export function startBeacon() {
  const hits = [];
  const server = net.createServer((socket) => {
    hits.push(Date.now());
    socket.destroy();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ port: server.address().port, hits, close: () => server.close() }));
  });
}
