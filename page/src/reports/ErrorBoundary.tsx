// Contains a render failure: shows a fallback, or the crash page, in place of the children.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { CrashPage } from "./CrashPage";
import { reportWindowError } from "./windowError";

export interface ErrorBoundaryProps {
  /** A change of this value drops a held error, so the children render again. */
  resetKey?: unknown;
  fallback?: (error: Error) => ReactNode;
  /** The document shown inside, cleaned out of the report's texts. */
  path?: string;
  children?: ReactNode;
}

interface State {
  error: Error | null;
}

const asError = (value: unknown) => (value instanceof Error ? value : new Error(String(value)));

export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  state: State = { error: null };

  static getDerivedStateFromError(value: unknown): State {
    return { error: asError(value) };
  }

  componentDidCatch(value: unknown, info: ErrorInfo): void {
    reportWindowError("render", this.state.error ?? asError(value), info.componentStack, this.props.path);
  }

  componentDidUpdate(prev: ErrorBoundaryProps): void {
    if (this.state.error && prev.resetKey !== this.props.resetKey) this.setState({ error: null });
  }

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return this.props.fallback ? this.props.fallback(error) : <CrashPage />;
  }
}
