// One install as a command, for the tests that run it as another user:
//   updater-cli TARGET URL SIGNATURE VERSION PUBKEY CA
// prints "installed" or the failure.
#include <atomic>
#include <cstdio>

#include "updater/updater.h"

int main(int argc, char** argv) {
  using namespace kelvara::updater;
  if (argc != 7) {
    std::fprintf(stderr, "usage: updater-cli TARGET URL SIGNATURE VERSION PUBKEY CA\n");
    return 2;
  }
  if (!prepare_updater()) return 2;
  UpdaterSettings settings;
  settings.endpoint = "https://127.0.0.1/latest.json";
  settings.pubkey = argv[5];
  settings.current_version = "0.2.1";
  settings.target = argv[1];
  settings.ca_file = argv[6];
  Offer offer;
  offer.url = argv[2];
  offer.signature = argv[3];
  offer.version = argv[4];
  std::atomic<bool> stop{false};
  auto done = install_update(settings, offer, {}, stop);
  std::printf("%s\n", done ? "installed" : done.error.c_str());
  return done ? 0 : 1;
}
