import { createContext } from "react";
import type { Appearance } from "../../settings";

/**
 * The one live appearance hook, owned by the frame. The popover must not run
 * its own: two instances would both write.
 */
export const AppearanceContext = createContext<[Appearance, (look: Appearance) => void] | null>(null);
