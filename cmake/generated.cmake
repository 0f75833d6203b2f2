# Generated sources.
