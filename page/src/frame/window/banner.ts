// The error banner. Every set bumps a number, so an open call can tell its
// own failures (and later ones) from a banner that was there before it began.
export interface BannerState {
  text: string | null;
  seq: number;
}

export const noBanner: BannerState = { text: null, seq: 0 };

export function setBanner(state: BannerState, text: string): BannerState {
  return { text, seq: state.seq + 1 };
}

export function dismissBanner(state: BannerState): BannerState {
  return state.text === null ? state : { text: null, seq: state.seq };
}

/** A success clears only a banner set before the call that noted since began. */
export function clearBannerSetBefore(state: BannerState, since: number): BannerState {
  return state.seq > since ? state : dismissBanner(state);
}
