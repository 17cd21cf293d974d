# Put first on PYTHONPATH by a test only: plays Telegram's servers from the
# script named in VELMO_TG_SCRIPT (see scripted_telegram_client.py).
import os

if os.environ.get("VELMO_TG_SCRIPT"):
    import scripted_telegram_client

    scripted_telegram_client.install()
