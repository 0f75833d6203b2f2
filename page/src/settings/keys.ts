// Every setting the page stores, with the shape a stored value must have and
// the value used when it has not.
import { defaultAppearance, isAppearance, type Appearance } from "./look";
import type { Check } from "./store";

export const zoomSteps = [0.5, 0.67, 0.75, 0.85, 1, 1.15, 1.3, 1.5, 1.75, 2, 2.5, 3] as const;

export interface SavedGroup {
  id: string;
  name: string;
  color: string;
  folded?: unknown;
  paths: string[];
}

export interface SavedSession {
  paths: string[];
  pins: string[];
  groups: SavedGroup[];
}

interface AnnouncementState {
  dismissed: unknown[];
  later: Record<string, unknown>;
}

interface ReviewAsk {
  next: number;
  site: string;
  days: number;
  lastDay: unknown;
  done: unknown[];
}

type Fields = Record<string, unknown>;
const isObject = (v: unknown): v is Fields => typeof v === "object" && v !== null;

export const isBoolean = (v: unknown): v is boolean => typeof v === "boolean";
export const isText = (v: unknown): v is string => typeof v === "string";
export const isNumber = (v: unknown): v is number => typeof v === "number";
const isTextList = (v: unknown): v is string[] => Array.isArray(v) && v.every(isText);
const isZoomStep = (v: unknown): v is number => (zoomSteps as readonly unknown[]).includes(v);

const isSavedGroup = (v: unknown): v is SavedGroup =>
  isObject(v) && isText(v.id) && isText(v.name) && isText(v.color) && isTextList(v.paths);

export const isSession = (v: unknown): v is SavedSession =>
  isObject(v) && isTextList(v.paths) && isTextList(v.pins) && Array.isArray(v.groups) && v.groups.every(isSavedGroup);

const isAnnouncementState = (v: unknown): v is AnnouncementState =>
  isObject(v) && Array.isArray(v.dismissed) && isObject(v.later);

// lastDay is not checked: a bad one only makes today count as a new day.
const isReviewAsk = (v: unknown): v is ReviewAsk =>
  isObject(v) && isNumber(v.next) && isText(v.site) && isNumber(v.days) && Array.isArray(v.done);

export interface SettingKey<T, F = T> {
  name: string;
  check: Check<T>;
  fallback: F;
}

const key = <T, F = T>(name: string, check: Check<T>, fallback: F): SettingKey<T, F> => ({ name, check, fallback });

export const settingKeys = {
  appearance: key<Appearance>("appearance", isAppearance, defaultAppearance),
  zoom: key("zoom", isZoomStep, 1),
  sidebar: key("sidebar", isBoolean, true),
  recent: key<string[]>("recent", isTextList, []),
  session: key<SavedSession>("session", isSession, { paths: [], pins: [], groups: [] }),
  defaultsOffered: key("defaultsOffered", isBoolean, false),
  contactEmail: key("contactEmail", isText, ""),
  announcements: key<AnnouncementState>("announcements", isAnnouncementState, { dismissed: [], later: {} }),
  whatsNewSeen: key<string, null>("whatsNewSeen", isText, null),
  // null: the review hook builds a fresh schedule.
  reviewAsk: key<ReviewAsk, null>("reviewAsk", isReviewAsk, null),
} as const;

/** The hand-over of a document path to the pop-out window with that label. */
export const popOutKey = (label: string): SettingKey<string, null> => key("pop." + label, isText, null);
