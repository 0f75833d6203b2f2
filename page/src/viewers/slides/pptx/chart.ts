// Simple charts drawn from the reader's series: pies, bars, areas and lines.
import { slideElement, slidePlaceholder } from "../deck";
import type { PptxRecord } from "./adapter";
import { safeColour } from "./colour";

const SVG = "http://www.w3.org/2000/svg";
const defaultPalette = ["#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47"];
const CX = 200;
const CY = 150;
const R = 140;

interface Series {
  values: { x?: string; y?: number }[];
}

/** The chart's colours without empty entries, or the defaults. */
export function chartPalette(colors: readonly (string | null | undefined)[] | undefined): string[] {
  const kept = (colors ?? []).map((c) => safeColour(c)).filter((c): c is string => c !== null);
  return kept.length ? kept : defaultPalette;
}

const finite = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** The values of a series, non-finite ones as 0. */
export function seriesValues(series: Series | undefined): number[] {
  return (series?.values ?? []).map((p) => finite(p?.y));
}

export interface PieSlice {
  /** The path, or a full circle when one slice is the whole. */
  d?: string;
  circle?: boolean;
  start: { x: number; y: number };
  end: { x: number; y: number };
  large: boolean;
}

const round = (n: number) => Math.round(n * 100) / 100;

/** Slices from 12 o'clock, clockwise; negatives count as 0. */
export function pieSlices(values: readonly number[]): PieSlice[] {
  const kept = values.map((v) => Math.max(0, finite(v)));
  const total = kept.reduce((a, b) => a + b, 0) || 1;
  let angle = -Math.PI / 2;
  return kept.map((v) => {
    const sweep = (v / total) * 2 * Math.PI;
    const from = angle;
    angle += sweep;
    const start = { x: round(CX + R * Math.cos(from)), y: round(CY + R * Math.sin(from)) };
    const end = { x: round(CX + R * Math.cos(angle)), y: round(CY + R * Math.sin(angle)) };
    const large = sweep > Math.PI + 1e-9;
    if (sweep >= 2 * Math.PI - 1e-9) return { circle: true, start, end, large };
    const d = `M ${CX} ${CY} L ${start.x} ${start.y} A ${R} ${R} 0 ${large ? 1 : 0} 1 ${end.x} ${end.y} Z`;
    return { d, start, end, large };
  });
}

export interface BarRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Axis {
  n: number;
  slot: number;
  y: (v: number) => number;
}

export function chartAxis(series: readonly number[][]): Axis {
  const all = series.flat();
  const n = Math.max(0, ...series.map((s) => s.length));
  const top = Math.max(0, ...all);
  const range = top - Math.min(0, ...all) || 1;
  return { n, slot: 360 / Math.max(1, n), y: (v) => 20 + ((top - v) / range) * 260 };
}

/** The bars of every series; a negative value hangs below the baseline. */
export function barRects(series: readonly number[][]): BarRect[][] {
  const { slot, y } = chartAxis(series);
  const width = (slot * 0.7) / Math.max(1, series.length);
  return series.map((values, s) =>
    values.map((v, i) => ({
      x: 20 + i * slot + slot * 0.15 + s * width,
      y: Math.min(y(v), y(0)),
      width,
      height: Math.abs(y(v) - y(0)),
    })),
  );
}

function svgEl(name: string, attrs: Record<string, string | number>): SVGElement {
  const el = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
  return el;
}

const fmt = (n: number) => String(round(n));

/** A chart element, or the placeholder "Chart" for what is not drawn. */
export function drawSlideChart(record: PptxRecord): HTMLElement {
  const box = slideElement("div", "slide-chart");
  const type = record.chartType ?? "";
  const data = Array.isArray(record.data) ? (record.data as Series[]) : [];
  if (type === "scatterChart" || type === "bubbleChart" || data.length === 0) {
    box.append(slidePlaceholder("Chart"));
    return box;
  }
  const palette = chartPalette(record.colors);
  const colour = (i: number) => palette[i % palette.length];
  const svg = svgEl("svg", { viewBox: "0 0 400 300", preserveAspectRatio: "none" });
  if (type === "pieChart" || type === "pie3DChart" || type === "doughnutChart") {
    pieSlices(seriesValues(data[0])).forEach((slice, i) => {
      const attrs = { fill: colour(i), stroke: "#fff" };
      svg.append(
        slice.circle
          ? svgEl("circle", { cx: CX, cy: CY, r: R, ...attrs })
          : svgEl("path", { d: slice.d ?? "", ...attrs }),
      );
    });
    if (type === "doughnutChart") svg.append(svgEl("circle", { cx: CX, cy: CY, r: 70, fill: "#fff" }));
  } else {
    const series = data.map(seriesValues);
    const { slot, y } = chartAxis(series);
    svg.append(svgEl("line", { x1: 20, x2: 380, y1: fmt(y(0)), y2: fmt(y(0)), stroke: "#999", "stroke-width": 1 }));
    if (type === "barChart" || type === "bar3DChart") {
      barRects(series).forEach((bars, s) =>
        bars.forEach((b, i) =>
          svg.append(
            svgEl("rect", {
              x: fmt(b.x),
              y: fmt(b.y),
              width: fmt(b.width),
              height: fmt(b.height),
              fill: colour(data.length > 1 ? s : i),
            }),
          ),
        ),
      );
    } else {
      series.forEach((values, s) => {
        const points = values.map((v, i) => `${fmt(20 + i * slot + slot / 2)},${fmt(y(v))}`);
        if (type === "areaChart" || type === "area3DChart") {
          const first = `${fmt(20 + slot / 2)},${fmt(y(0))}`;
          const last = `${fmt(20 + (values.length - 0.5) * slot)},${fmt(y(0))}`;
          svg.append(svgEl("polygon", { points: [first, ...points, last].join(" "), fill: colour(s), opacity: 0.6 }));
        } else {
          svg.append(
            svgEl("polyline", { points: points.join(" "), fill: "none", stroke: colour(s), "stroke-width": 3 }),
          );
        }
      });
    }
  }
  box.append(svg);
  return box;
}
