# Two entry points for a fresh Debian machine:
#   make play   installs what is missing, builds the game alone (build/play) and runs it
#   make test   installs what is missing, builds everything and runs the tests
PRESET ?= release
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)
ARGS ?=

.PHONY: play test build deps configure bench clean content package

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game: its own build without tests, benchmarks or fuzz targets.
play: PRESET = play
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tiles
	$(BUILD)/src/tiles $(ARGS)

# A Debian package of the game (build/play/tiles_<version>_<arch>.deb).
package: PRESET = play
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tiles
	cd $(BUILD) && cpack -G DEB

test: PRESET = ci
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: PRESET = release
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Rebuilds what ships from its sources: sound effects, window and battle art with the window
# templates, songs (melody texts to audio, timing files, previews, icons and
# the song table), the song list's difficulty from the game's own charts (hence the build), then the
# resource packages with their manifest and version files. The output is committed, so ordinary
# builds need none of the content tools.
content: build
	python3 tools/sounds/make_sound_effects.py
	python3 tools/ui_art/make_ui_art.py
	python3 tools/ui_art/make_ui_templates.py
	python3 tools/battle_art/make_battle_art.py
	tools/songs/build_songs.py --all
	python3 tools/songs/song_difficulty.py --tiles $(BUILD)/src/tiles
	python3 tools/package/build_packages.py --out content/StreamingAssets \
	  --art content/Resources/Table=Table --songs content/build/songs

clean:
	rm -rf build
