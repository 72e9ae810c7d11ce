#include "interop_page.h"

namespace interop {
namespace {

constexpr std::string_view kPage = R"PAGE(<!doctype html>
<html><head><meta charset="utf-8"><title>interop peer</title></head>
<body>
<script>
'use strict';
const ws = new WebSocket('ws://' + location.host + '/ws');
const report = (message) => {
  if (ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(message));
};
const fail = (where, error) =>
  report({type: 'error', where, message: String((error && error.message) || error)});
window.addEventListener('error', (e) => fail('window', e.message));
window.addEventListener('unhandledrejection', (e) => fail('promise', e.reason));

let pc = null;
const own = {};  // this page's channels by label
let heldCandidates = [];

const toHex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const fromHex = (hex) => Uint8Array.from(hex.match(/../g) || [], (pair) => parseInt(pair, 16));

function watchChannel(channel, origin) {
  channel.binaryType = 'arraybuffer';
  channel.onopen = () =>
    report({type: 'data-channel-open', label: channel.label, id: channel.id, origin});
  channel.onclose = () => report({type: 'data-channel-closed', label: channel.label, origin});
  channel.onmessage = (e) => {
    const message = {type: 'data-received', label: channel.label, origin};
    if (typeof e.data === 'string') {
      message.data = e.data;
    } else {
      message.data = '[binary ' + e.data.byteLength + ' bytes]';
      message.hex = toHex(new Uint8Array(e.data));
    }
    report(message);
  };
}

function peer() {
  if (pc) return pc;
  pc = new RTCPeerConnection({iceServers: [], bundlePolicy: 'max-bundle', rtcpMuxPolicy: 'require'});
  pc.onicecandidate = (e) => {
    if (e.candidate && e.candidate.candidate) {
      report({type: 'candidate', candidate: e.candidate.candidate, sdpMid: e.candidate.sdpMid,
              sdpMLineIndex: e.candidate.sdpMLineIndex});
    } else {
      report({type: 'end-of-candidates'});
    }
  };
  pc.onconnectionstatechange = () => report({type: 'connection-state', state: pc.connectionState});
  pc.oniceconnectionstatechange = () =>
    report({type: 'ice-connection-state', state: pc.iceConnectionState});
  pc.ontrack = (e) => {
    // Remote audio is only pulled (and counted) while something plays it.
    const element = document.createElement(e.track.kind === 'video' ? 'video' : 'audio');
    element.autoplay = true;
    element.muted = e.track.kind === 'video';
    element.srcObject = new MediaStream([e.track]);
    document.body.appendChild(element);
    element.play().catch(() => {});
    report({type: 'track', kind: e.track.kind, id: e.track.id, mid: e.transceiver.mid});
  };
  pc.ondatachannel = (e) => {
    report({type: 'data-channel', label: e.channel.label, id: e.channel.id});
    watchChannel(e.channel, 'remote');
  };
  own.chat = pc.createDataChannel('chat');
  watchChannel(own.chat, 'local');
  own.negotiated = pc.createDataChannel('negotiated', {negotiated: true, id: 1});
  watchChannel(own.negotiated, 'local');
  return pc;
}

function preferDefaults(transceiver, kind) {
  if (!transceiver.setCodecPreferences || !RTCRtpReceiver.getCapabilities) return;
  const want = kind === 'video' ? 'video/vp8' : 'audio/opus';
  const isWanted = (codec) => (codec.mimeType.toLowerCase() === want ? 1 : 0);
  const codecs = RTCRtpReceiver.getCapabilities(kind).codecs.slice();
  codecs.sort((a, b) => isWanted(b) - isWanted(a));
  transceiver.setCodecPreferences(codecs);
}

async function applyHeldCandidates() {
  const held = heldCandidates;
  heldCandidates = [];
  for (const candidate of held) {
    await pc.addIceCandidate(candidate).catch((e) => fail('candidate', e));
  }
}

function opened(channel) {
  if (channel.readyState === 'open') return Promise.resolve();
  return new Promise((resolve, reject) => {
    channel.addEventListener('open', () => resolve(), {once: true});
    channel.addEventListener('close', () => reject(new Error(channel.label + ' closed')), {once: true});
  });
}

async function createOffer(iceRestart) {
  peer();
  await pc.setLocalDescription(await pc.createOffer({iceRestart}));
  report({type: 'offer', sdp: pc.localDescription.sdp});
}

const handlers = {
  'add-media': async () => {
    peer();
    const stream = await navigator.mediaDevices.getUserMedia(
        {audio: true, video: {width: 320, height: 240, frameRate: 15}});
    // addTrack, not addTransceiver: a far-end offer reuses these transceivers.
    for (const track of stream.getTracks()) {
      const sender = pc.addTrack(track, stream);
      const transceiver = pc.getTransceivers().find((t) => t.sender === sender);
      if (transceiver) preferDefaults(transceiver, track.kind);
    }
    report({type: 'media-added', tracks: stream.getTracks().length});
  },
  'create-offer': (m) => createOffer(!!m.iceRestart),
  'restart-ice': () => createOffer(true),
  'offer': async (m) => {
    peer();
    await pc.setRemoteDescription({type: 'offer', sdp: m.sdp});
    await applyHeldCandidates();
    await pc.setLocalDescription(await pc.createAnswer());
    report({type: 'answer', sdp: pc.localDescription.sdp});
  },
  'answer': async (m) => {
    peer();
    await pc.setRemoteDescription({type: 'answer', sdp: m.sdp});
    await applyHeldCandidates();
    report({type: 'answer-applied'});
  },
  'candidate': async (m) => {
    const candidate = {candidate: m.candidate, sdpMid: m.sdpMid ?? null,
                       sdpMLineIndex: m.sdpMLineIndex ?? null};
    if (!pc || !pc.remoteDescription) {
      heldCandidates.push(candidate);
      return;
    }
    await pc.addIceCandidate(candidate);
  },
};

// These wait on the connection, so they must not hold up the ordered queue.
const detached = {
  'send-data': async (m) => {
    peer();
    const channel = own[m.label || 'chat'];
    if (!channel) throw new Error('no channel labelled ' + m.label);
    await opened(channel);
    channel.send(typeof m.hex === 'string' ? fromHex(m.hex) : String(m.data));
    report({type: 'data-sent', label: channel.label});
  },
  'stats': async () => {
    const summary = {type: 'frames-decoded', framesDecoded: 0, totalSamplesReceived: 0,
                     videoPacketsReceived: 0, audioPacketsReceived: 0, framesEncoded: 0,
                     packetsSent: 0, inboundCodecs: []};
    if (pc) {
      const stats = await pc.getStats();
      stats.forEach((s) => {
        if (s.type === 'inbound-rtp' && s.kind === 'video') {
          summary.framesDecoded += s.framesDecoded || 0;
          if (s.frameWidth) [summary.frameWidth, summary.frameHeight] = [s.frameWidth, s.frameHeight];
          summary.videoPacketsReceived += s.packetsReceived || 0;
          if (s.codecId && stats.get(s.codecId)) summary.inboundCodecs.push(stats.get(s.codecId).mimeType);
        } else if (s.type === 'inbound-rtp' && s.kind === 'audio') {
          summary.totalSamplesReceived += s.totalSamplesReceived || 0;
          summary.audioPacketsReceived += s.packetsReceived || 0;
          if (s.codecId && stats.get(s.codecId)) summary.inboundCodecs.push(stats.get(s.codecId).mimeType);
        } else if (s.type === 'outbound-rtp') {
          summary.framesEncoded += s.framesEncoded || 0;
          summary.packetsSent += s.packetsSent || 0;
        }
      });
    }
    summary.inboundCodecs = summary.inboundCodecs.join(',');
    report(summary);
  },
};

// Messages run one after another, each after the previous one's promise.
let queue = Promise.resolve();
ws.onmessage = (e) => {
  let m;
  try {
    m = JSON.parse(e.data);
  } catch (error) {
    fail('json', error);
    return;
  }
  if (detached[m.type]) {
    detached[m.type](m).catch((error) => fail(m.type, error));
  } else if (handlers[m.type]) {
    queue = queue.then(() => handlers[m.type](m)).catch((error) => fail(m.type, error));
  } else {
    report({type: 'error', where: String(m.type), message: 'unknown message type'});
  }
};
ws.onopen = () => report({type: 'ready', userAgent: navigator.userAgent});
</script>
</body></html>
)PAGE";

}  // namespace

std::string_view interopPageHtml() { return kPage; }

}  // namespace interop
