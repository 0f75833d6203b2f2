/** The product site's base URL from the build settings; empty in a build without one. */
export const siteBaseUrl: string = import.meta.env.VITE_KELVARA_SITE_BASE_URL ?? "";
