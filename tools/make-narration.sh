#!/bin/sh
# Makes the characters' narration clips from their sentence files, so that narration and
# subtitles match: each sentence is spoken by espeak-ng and padded with silence to its
# "time", in whole seconds. The characters are the files content/Characters/*.json; each
# names its sentence file and the clip of each narration language, which is written there
# (as Ogg Vorbis). The clips are committed; only changing a sentence needs this script and
# its tools (espeak-ng, oggenc from vorbis-tools, python3). `make-narration.sh ANA` makes
# one character's clips.
#
# Audio-language slots of the character manager: 0 intro = English, 1 = Portuguese,
# 2 = Spanish, 3 = French.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
for tool in espeak-ng oggenc python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make-narration: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$root" "$work" "$@" <<'PY'
import glob, json, os, subprocess, sys, wave

root, work, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
content = os.path.join(root, "content")
characters = {}
for path in sorted(glob.glob(os.path.join(content, "Characters", "*.json"))):
    with open(path, encoding="utf-8") as f:
        character = json.load(f)
    if not wanted or character["id"] in wanted:
        characters[character["id"]] = character
# sentence-file language, file code, espeak-ng voice
languages = [("English", "en", "en-gb"), ("Portuguese", "pt", "pt"),
             ("Spanish", "es", "es"), ("French", "fr", "fr")]
rate = 16000

def speak(text, voice, path):
    subprocess.run(["espeak-ng", "-v", voice, "-s", "150", "-w", path, text], check=True)
    with wave.open(path) as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit(f"make-narration: unexpected espeak-ng output {path}")
        return w.getframerate(), w.readframes(w.getnframes())

def resample(frames, source_rate):
    # Nearest-sample resampling to the clips' rate; speech is band-limited enough for this.
    import array
    samples = array.array("h", frames)
    count = int(len(samples) * rate / source_rate)
    out = array.array("h", (samples[int(i * source_rate / rate)] for i in range(count)))
    return out.tobytes()

for character, described in characters.items():
    with open(os.path.join(content, described["sentences"]), encoding="utf-8") as f:
        sentences = json.load(f)
    for key, code, voice in languages:
        if key not in sentences:
            sys.exit(f"make-narration: {described['sentences']} has no {key} sentences")
        entry = sentences[key]
        pcm = b""
        for k, text in enumerate(entry["sentence"]):
            seconds = int(entry["time"][k])
            source_rate, frames = speak(text, voice, os.path.join(work, "s.wav"))
            frames = resample(frames, source_rate)
            length = len(frames) // 2
            if length > seconds * rate:
                sys.exit(f"make-narration: {character} {key} sentence {k} takes "
                         f"{length / rate:.2f} s, more than its {seconds} s")
            pcm += frames + b"\0\0" * (seconds * rate - length)
        wav = os.path.join(work, f"{character}_{code}.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(pcm)
        out = os.path.join(content, described["narration"][code])
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run(["oggenc", "--quiet", "-q", "-1", "-o", out, wav], check=True)
        print(f"make-narration: {out}")
PY
