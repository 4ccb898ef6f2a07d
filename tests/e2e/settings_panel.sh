#!/usr/bin/env bash
# The settings panel headless: open it with the gear, flip both switches, follow the social link
# (its address comes from the settings), close it; the store shows the switches and the one-time
# reward, a second run pays nothing more, and a closed panel's switches cannot be tapped.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

page="https://social.example.com/e2e-settings-page"
printf '{"social_page_url": "%s"}\n' "$page" > override.json

cat > first.jsonl <<'JSON'
{"at":4.0,"tap":"BtnSettingsOpen"}
{"at":4.3,"tap":"ToggleSound"}
{"at":4.4,"tap":"ToggleVibration"}
{"at":5.0,"screenshot":"off.png"}
{"at":5.1,"tap":"LinkSocial"}
{"at":5.3,"tap":"BtnSettingsClose"}
{"at":5.6,"quit":true}
JSON
give_consent data
"$game" --headless --data-dir data --settings override.json --script first.jsonl --log first.log 2>/dev/null \
  || fail "the first run failed"
[ -s off.png ] || fail "no screenshot of the open panel"
expect_contains first.log "Opening URL: $page"
"$game" --data-dir data prefs dump > first.json
for pair in '"SoundActive":0' '"VibrationActive":0' '"InstagramFollowButtonTapped":1' '"TotalCoin":100'; do
  expect_contains first.json "$pair"
done

# A later run: the panel shows the stored switches, the link opens the page but pays nothing.
cat > second.jsonl <<'JSON'
{"at":4.0,"tap":"BtnSettingsOpen"}
{"at":4.3,"tap":"ToggleSound"}
{"at":4.5,"tap":"LinkSocial"}
{"at":4.7,"tap":"BtnSettingsClose"}
{"at":5.0,"quit":true}
JSON
"$game" --headless --data-dir data --settings override.json --script second.jsonl --log second.log 2>/dev/null \
  || fail "the second run failed"
[ "$(grep -cF "Opening URL: $page" second.log)" = 1 ] || fail "the link did not open the page exactly once"
"$game" --data-dir data prefs dump > second.json
for pair in '"SoundActive":1' '"VibrationActive":0' '"InstagramFollowButtonTapped":1' '"TotalCoin":100'; do
  expect_contains second.json "$pair"
done

# Once closed, the panel's switches are gone from the screen.
cat > closed.jsonl <<'JSON'
{"at":4.0,"tap":"BtnSettingsOpen"}
{"at":4.2,"tap":"BtnSettingsClose"}
{"at":4.4,"tap":"ToggleVibration"}
JSON
status=0
"$game" --headless --data-dir data --script closed.jsonl --log closed.log 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "tapping a closed panel's switch exited $status, not 3"
expect_contains closed.log "ToggleVibration"
[ "$("$game" --data-dir data prefs get VibrationActive)" = 0 ] || fail "a closed panel's switch changed the setting"
echo "settings panel: ok"
