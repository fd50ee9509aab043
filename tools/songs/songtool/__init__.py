"""Song content pipeline: melody text -> MIDI -> rendered audio, timing file, preview clip and icon."""
