// What the shell's user script sees before it runs: the values the shell
// writes into it, and the window's own message handler and settings seed.
declare const __KELVARA_LABEL__: string;
declare const __KELVARA_TOKEN__: string;
declare const __KELVARA_MEDIA_PORT__: number;
declare const __KELVARA_MEDIA_TOKEN__: string;
