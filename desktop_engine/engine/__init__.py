"""Velmo Media's download engine: the pieces behind desktop_engine/engine_cli.py."""
